// Recognition by the writing assistant's vision-capable model.
import type { AssistantHost, ImageBytes, OcrEngine, OcrResult, ProviderEvent } from "../host";
import { formatMessage } from "../i18n";

export const OCR_INSTRUCTION =
  "Transcribe all text in the image exactly as printed, in the original language. Keep the line and paragraph " +
  "structure (one line per printed line, an empty line between paragraphs). Do not translate, summarise, explain " +
  "or add anything.";

export const NO_VISION_PROVIDER = "No assistant provider with image support is configured.";

export class AssistantOcrEngine implements OcrEngine {
  readonly id = "assistant";

  constructor(readonly host: AssistantHost) {}

  get name(): string {
    return formatMessage("ocr.assistantEngine", "AI vision (assistant)");
  }

  async isAvailable(): Promise<boolean> {
    return (await this.host.getVisionProvider()) !== null;
  }

  /**
   * The model's text as it came. A stream that ended in an error or a refusal
   * rejects, so a failed request never reads as a page without text.
   */
  async recognize(image: ImageBytes, options: { lang: string }): Promise<OcrResult> {
    const provider = await this.host.getVisionProvider();
    if (!provider) throw new Error(NO_VISION_PROVIDER);
    let error: string | null = null;
    const onEvent = (event: ProviderEvent) => {
      if (event.type === "error") error = event.message;
    };
    const result = await provider.stream(
      {
        system: "You are an OCR engine.",
        messages: [
          {
            role: "user",
            parts: [
              { type: "image", mime: image.mime, data: image.bytes },
              { type: "text", text: `${OCR_INSTRUCTION} Language: ${options.lang}.` },
            ],
          },
        ],
        maxTokens: 8000,
      },
      onEvent,
    );
    if (result.finishReason === "error") {
      throw new Error(error ?? formatMessage("ocr.assistantFailed", "The AI vision request failed."));
    }
    if (result.finishReason === "refusal") {
      throw new Error(error ?? formatMessage("assistant.error.refusal", "The model refused to answer."));
    }
    return { text: result.text };
  }
}
