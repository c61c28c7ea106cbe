// The View tab: which panels show, the layout presets, the editor's braille
// column and the ribbon's collapse, the shortcuts and the settings.
import { ActionButton, PANEL_ICONS, RibbonButton, RibbonGroup, uiState, type TabProps } from "../../editor";
import { formatDescriptor, formatMessage } from "../../i18n";
import { LAYOUT_PRESETS, panelLayout, panelRegistry, panelTitle } from "../../panels";
import { togglePanel } from "../panelCommands";

export function ViewTab({ host, announce }: TabProps) {
  void panelLayout.layout.value;
  // Reading the registry follows panels registered later.
  const panels = panelRegistry.list();
  const showBraille = uiState.showBraille.value;
  const ctx = { host, announce };
  const t = (id: string, text: string) => formatMessage(id, text);

  return (
    <>
      <RibbonGroup label={t("ribbon.view.panels", "Panels")}>
        {panels.map((panel) => {
          const title = panelTitle(panel);
          const open = panelLayout.isOpen(panel.id);
          return (
            <RibbonButton
              key={panel.id}
              icon={PANEL_ICONS[panel.id] ?? panel.icon ?? "panel"}
              label={title}
              title={
                open
                  ? formatMessage("ribbon.view.hidePanel", "Hide the {title} panel", { title })
                  : formatMessage("ribbon.view.showPanel", "Show the {title} panel", { title })
              }
              shortcut={panel.shortcut}
              pressed={open}
              onClick={() => togglePanel(panel.id, announce)}
            />
          );
        })}
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.view.layout", "Layout")}>
        {LAYOUT_PRESETS.map((preset) => {
          const title = formatDescriptor(preset.title);
          return (
            <RibbonButton
              key={preset.id}
              icon="layout"
              label={title}
              title={formatDescriptor(preset.description)}
              onClick={() => {
                panelLayout.applyPreset(preset);
                announce(formatMessage("ribbon.view.layoutApplied", "{title} layout", { title }));
              }}
            />
          );
        })}
        <RibbonButton
          icon="reset"
          label={t("ribbon.view.resetLayout", "Reset layout")}
          title={t("ribbon.view.resetLayoutTitle", "Reset panel positions, widths and visibility to the defaults")}
          onClick={() => {
            panelLayout.resetLayout();
            announce(t("panel.announce.layoutReset", "Panel layout reset"));
          }}
        />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.view.editor", "Editor")} ctx={ctx}>
        <RibbonButton
          icon="braille"
          label={t("ribbon.view.brailleColumn", "Braille column")}
          title={showBraille ? t("ribbon.view.hideBraille", "Hide the Braille column") : t("ribbon.view.showBraille", "Show the Braille column")}
          pressed={showBraille}
          onClick={() => uiState.toggleBraille()}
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
        <RibbonButton
          icon="settings"
          label={t("settings.title", "Settings")}
          title={t("ribbon.view.settingsTitle", "Application settings (language, OCR, assistant)")}
          onClick={() => (uiState.settingsOpen.value = true)}
        />
      </RibbonGroup>
    </>
  );
}
