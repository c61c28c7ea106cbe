// The View tab: which panels show, the layout presets, the editor's braille
// column and the ribbon's collapse, the shortcuts and the settings.
import { ActionButton, PANEL_ICONS, RibbonGroup, uiState, type TabProps } from "../../editor";
import { formatDescriptor, formatMessage } from "../../i18n";
import { LAYOUT_PRESETS, panelLayout, panelRegistry, panelTitle } from "../../panels";
import { panelActionId } from "../panelCommands";
import { layoutActionId } from "./viewActions";

export function ViewTab({ host, announce }: TabProps) {
  void panelLayout.layout.value;
  // Reading the registry follows panels registered later.
  const panels = panelRegistry.list();
  const showBraille = uiState.showBraille.value;
  const ctx = { host, announce };
  const t = (id: string, text: string) => formatMessage(id, text);

  return (
    <>
      <RibbonGroup label={t("ribbon.view.panels", "Panels")} ctx={ctx}>
        {panels.map((panel) => {
          const title = panelTitle(panel);
          const open = panelLayout.isOpen(panel.id);
          return (
            <ActionButton
              key={panel.id}
              action={panelActionId(panel.id)}
              icon={PANEL_ICONS[panel.id] ?? panel.icon ?? "panel"}
              label={title}
              title={
                open
                  ? formatMessage("ribbon.view.hidePanel", "Hide the {title} panel", { title })
                  : formatMessage("ribbon.view.showPanel", "Show the {title} panel", { title })
              }
              pressed={open}
            />
          );
        })}
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.view.layout", "Layout")} ctx={ctx}>
        {LAYOUT_PRESETS.map((preset) => (
          <ActionButton
            key={preset.id}
            action={layoutActionId(preset.id)}
            icon="layout"
            label={formatDescriptor(preset.title)}
            title={formatDescriptor(preset.description)}
          />
        ))}
        <ActionButton
          action="view.resetLayout"
          icon="reset"
          label={t("ribbon.view.resetLayout", "Reset layout")}
          title={t("ribbon.view.resetLayoutTitle", "Reset panel positions, widths and visibility to the defaults")}
        />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.view.editor", "Editor")} ctx={ctx}>
        <ActionButton
          action="view.brailleColumn"
          icon="braille"
          label={t("ribbon.view.brailleColumn", "Braille column")}
          title={showBraille ? t("ribbon.view.hideBraille", "Hide the Braille column") : t("ribbon.view.showBraille", "Show the Braille column")}
          pressed={showBraille}
        />
        <ActionButton
          action="view.collapseRibbon"
          icon="collapse"
          label={t("ribbon.view.collapse", "Collapse ribbon")}
          title={t("ribbon.view.collapseTitle", "Show only the tab strip")}
        />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.view.help", "Help")} ctx={ctx}>
        <ActionButton
          action="view.help"
          icon="keyboard"
          label={t("ribbon.view.shortcuts", "Shortcuts")}
          title={t("ribbon.view.shortcutsTitle", "Keyboard shortcuts")}
        />
        <ActionButton
          action="view.settings"
          icon="settings"
          label={t("settings.title", "Settings")}
          title={t("ribbon.view.settingsTitle", "Application settings (language, OCR, assistant)")}
        />
      </RibbonGroup>
    </>
  );
}
