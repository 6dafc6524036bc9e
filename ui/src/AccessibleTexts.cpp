#include "ui/AccessibleTexts.h"

SkinUI::Access::AccessibleTexts AccessibleTextsFor(std::wstring_view languageCode) {
    SkinUI::Access::AccessibleTexts texts;
    texts.defaultButtons = {L"defaultInstallBtn", L"customeInstallBtn", L"openProduceBtn",
                            L"okBtn"};
    if (languageCode == L"en-US") {
        texts.applicationName = L"Quibex Setup";
        texts.controlNames = {{L"closebtn", L"Close"},
                              {L"minbtn", L"Minimize"},
                              {L"backBtn", L"Back"},
                              {L"treatyCb", L"I accept the license agreement"},
                              {L"installDirEdit", L"Installation folder"}};
        return texts;
    }
    texts.applicationName = L"Quibex 安装程序";
    texts.controlNames = {{L"closebtn", L"关闭"},
                          {L"minbtn", L"最小化"},
                          {L"backBtn", L"返回"},
                          {L"treatyCb", L"同意用户许可协议"},
                          {L"installDirEdit", L"安装位置"}};
    return texts;
}
