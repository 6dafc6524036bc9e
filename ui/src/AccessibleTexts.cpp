/*
 * Builds the accessibility texts from the registered language strings, with the built-in Chinese
 * text for any id the table lacks; each text is read once, so call this after the language has
 * been loaded.
 */
#include "ui/AccessibleTexts.h"

#include "ui/WizardTexts.h"

SkinUI::Access::AccessibleTexts RegisteredAccessibleTexts() {
    SkinUI::Access::AccessibleTexts texts;
    texts.defaultButtons = {L"defaultInstallBtn", L"customeInstallBtn", L"openProduceBtn",
                            L"okBtn"};
    texts.applicationName = WizardText(kWizardTitleTextId, kWizardTitle);
    // Keyed by the control's name in the skin markup.
    texts.controlNames = {
        {L"closebtn", WizardText(kCloseTextId, L"关闭")},
        {L"minbtn", WizardText(kMinimizeTextId, L"最小化")},
        {L"backBtn", WizardText(kBackTextId, L"返回")},
        {L"treatyCb", WizardText(kAcceptAgreementTextId, L"同意用户许可协议")},
        {L"installDirEdit", WizardText(kInstallFolderTextId, L"安装位置")},
    };
    return texts;
}
