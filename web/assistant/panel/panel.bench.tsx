// @vitest-environment happy-dom
// The panel's main-thread work beside a big document: drawing a proposal of
// one-row replaces made against 5,000 rows, each showing the old row typed as it
// is now. (Streaming into a long conversation is measured in the real window:
// bench/assistant-panel.) Under happy-dom the figures are mostly the cost of its
// DOM nodes; the part that grows with the document is one lookup of the rows.
import { render } from "preact";
import { act } from "preact/test-utils";
import { bench, describe } from "vitest";
import type { Row } from "../../book";
import { localeSetting } from "../../i18n";
import type { ConversationMessage } from "../conversation";
import type { RowsProposal } from "../proposal";
import { attachSnapshots } from "../rebase";
import { validateToolCall } from "../validate";
import { ProposalView } from "./ProposalView";

localeSetting.set("en");
const ROWS = 5000;
const rows: Row[] = Array.from({ length: ROWS }, (_, i) => ({ id: `row-${i}`, type: i % 9 ? "text" : "latex", data: `Řádek ${i} s nějakým textem.` }));

function replaces(count: number): ConversationMessage {
  const step = Math.floor(ROWS / count);
  const operations = Array.from({ length: count }, (_, i) => ({ op: "replace", index: i * step, count: 1, rows: [{ type: "text", data: `Nový ${i}` }] }));
  const proposal = validateToolCall("propose_rows", { summary: "s", operations }, { rowCount: ROWS, allowedTypes: ["text"] }) as RowsProposal;
  const snapshot = rows.map((r) => ({ id: r.id, data: r.data }));
  return { id: "m-1", role: "assistant", text: "", createdAt: 0, proposal: attachSnapshots(proposal, snapshot), proposalState: "pending" };
}

describe(`proposal view, ${ROWS}-row document`, () => {
  const root = document.createElement("div");
  document.body.appendChild(root);
  for (const count of [50, 500]) {
    const message = replaces(count);
    bench(`draw ${count} one-row replaces`, () => {
      act(() =>
        render(
          <ProposalView message={message} currentRows={() => rows} busy={false} onApply={() => {}} onDiscard={() => {}} onFix={() => {}} onJump={() => {}} />,
          root,
        ),
      );
      act(() => render(null, root));
    });
  }
});
