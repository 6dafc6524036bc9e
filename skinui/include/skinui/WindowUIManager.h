#pragma once
// The one facade of a skinned window: the process-wide skin source (resource
// path, the open skin archive), the window's picture and font tables beside
// the shared ones, default attribute lists, language strings, window
// attributes, the control tree with its layout and painting, and the window
// half: input routed to controls, focus, hover and capture, timers per
// control, synchronous and queued notifications, message filters and
// pre-translation. One manager per window, owned by the window and used from
// the user-interface thread only, except SendNotify with the queued flag,
// which any thread may call. The process-wide settings are unsynchronised
// and belong to that thread too.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Messages.h"
#include "skinui/EventMsg.h"
#include "skinui/FontEntry.h"
#include "skinui/ImageData.h"
#include "skinui/MessageFilterUI.h"
#include "skinui/NotifyUI.h"
#include "skinui/SkinArchive.h"
#include "skinui/WindowSettings.h"

namespace SkinUI {

class CControlUI;
class ImageTable;
class PictureDecodeAhead;
class FontTable;
class TimerTable;
class NotifyQueue;
class InputRouter;
class ManagerInputSink;
class ControlNameTable;
class DeferredDeletion;

// The deferred-work message: drains queued notifications and deletes
// controls waiting for deletion.
inline constexpr platform::ui::MessageId WM_APP_DEFERRED_WORK = 0x8001;
// The inspection file's refresh after the changes of a message.
inline constexpr platform::ui::MessageId WM_APP_INSPECTION_REFRESH = 0x8002;

class CWindowUIManager {
public:
    CWindowUIManager();
    ~CWindowUIManager();
    CWindowUIManager(const CWindowUIManager&) = delete;
    CWindowUIManager& operator=(const CWindowUIManager&) = delete;

    // Process-wide resource settings.
    static void SetInstance(std::uintptr_t instance);
    static std::uintptr_t GetInstance();
    static std::uintptr_t GetResourceInstance();
    static std::wstring GetInstancePath();
    static void SetResourcePath(std::wstring_view path);
    static const std::wstring& GetResourcePath();
    static void SetResourceArchive(const void* bytes, std::size_t length);
    static void SetResourceArchive(std::wstring_view name, bool keepOpen);
    static const std::wstring& GetResourceArchiveName();
    static bool IsArchiveKeptOpen();
    static CSkinArchive* GetArchiveHandle();
    // Forgets the skin source (archive, path): for tools and tests that load
    // several skins in one process.
    static void ResetResourcesForTesting();

    // Pictures. The key is the name as written; a second request with another
    // mask or type gets the first record.
    static ImagePtr LoadImage(std::wstring_view name, std::wstring_view type, std::uint32_t mask);
    ImagePtr AddImage(std::wstring_view name, std::wstring_view type, std::uint32_t mask,
                      bool shared);
    ImagePtr GetImage(std::wstring_view name) const;
    ImagePtr GetImageEx(std::wstring_view name, std::wstring_view type, std::uint32_t mask);
    // Starts decoding the root's background picture on a thread of its own;
    // its first draw takes the result.
    void DecodeBackgroundAhead();
    void SetForceSharedResources(bool force) { forceShared_ = force; }

    // Fonts, keyed by id; -1 and unknown ids mean the default font.
    const TFontEntry* AddFont(int id, std::wstring_view face, int size, bool bold, bool underline,
                              bool italic, bool shared);
    void SetDefaultFont(std::wstring_view face, int size, bool bold, bool underline, bool italic,
                        bool shared);
    const TFontEntry& GetFontInfo(int id) const;
    const TFontEntry& GetDefaultFontInfo() const;

    // Default attribute lists per element name, the window's own first.
    void AddDefaultAttributeList(std::wstring_view control, std::wstring_view list, bool shared);
    const std::wstring* GetDefaultAttributeList(std::wstring_view control) const;

    // Language strings, process-wide: a new text replaces an older one.
    static void AddMultiLanguageString(int id, std::wstring_view text);
    static const std::wstring* GetMultiLanguageString(int id);
    static void RemoveAllMultiLanguageStrings();

    void SetWindowAttribute(std::wstring_view name, std::wstring_view value);
    const WindowSettings& GetWindowSettings() const { return settings_; }
    const std::wstring* GetWindowCustomAttribute(std::wstring_view name) const;

    // The control tree. The manager owns the root.
    void AttachRoot(std::unique_ptr<CControlUI> root);
    CControlUI* GetRoot() const { return root_.get(); }
    CControlUI* FindControl(std::wstring_view name) const;
    CControlUI* FindControl(platform::ui::Point point) const;
    // Lays the tree out again at the next paint.
    void NeedUpdate();
    bool IsLayoutNeeded() const { return layoutNeeded_; }
    // Marks the area of the window for painting.
    void Invalidate(const platform::ui::Rect& rect);
    // Lays the tree out over the client rectangle when asked (sending
    // "windowinit" after the first layout of a tree), then paints `area`.
    void Paint(platform::ui::DeviceContext& dc, const platform::ui::Rect& client,
               const platform::ui::Rect& area);
    void Layout(const platform::ui::Rect& client);
    // Whether the window has painted since its native window was attached.
    bool HasPainted() const { return painted_; }
    // Lays out now what waits for the next paint, once the first layout is
    // done and no paint runs; the inspection file then tells where controls are.
    void LayOutPendingNow();

    // Options sharing a group name; an option leaves when it is destroyed.
    void AddOptionGroup(std::wstring_view group, CControlUI* option);
    const std::vector<CControlUI*>& GetOptionGroup(std::wstring_view group) const;
    void RemoveOptionGroup(std::wstring_view group, CControlUI* option);

    // The native window this manager paints and takes input from.
    void AttachWindow(platform::ui::WindowHandle window);
    platform::ui::WindowHandle GetPaintWindow() const { return hWndPaint_; }
    // Every live manager of the process, oldest first (user-interface thread).
    static std::vector<CWindowUIManager*> GetLiveManagers();

    // Focus: the old control gets kill-focus and "killfocus", the new one
    // (visible, enabled, of this manager) set-focus and "setfocus".
    void SetFocus(CControlUI* control, bool focusWindow = true);
    CControlUI* GetFocus() const;
    // Tab and Shift+Tab: the next or previous control that is a tab stop.
    bool SetNextTabControl(bool forward = true);
    // The first visible, enabled tab stop at or under `control`; null when none.
    CControlUI* FindFirstTabStop(CControlUI* control) const;
    // The focus ring shows only once the window was used with the keyboard,
    // and hides again at the next mouse click, as desktops do.
    void ShowFocusCues(bool show);
    bool AreFocusCuesShown() const;
    // The skin's accent colour (window attribute "accentcolor"), the focus ring's colour.
    std::uint32_t GetAccentColor() const;
    // Drops the focus now and gives it back to `control` at the next paint
    // (an edit whose window was resized while it was editing).
    void SetFocusNeeded(CControlUI* control);
    CControlUI* GetHover() const;
    CControlUI* GetPressed() const;
    platform::ui::Point GetMousePos() const;
    bool IsCaptured() const;
    void ReleaseCapture();
    bool IsNoActivate() const { return settings_.noActivate; }
    // The tooltip window while one has been shown; none otherwise.
    platform::ui::WindowHandle GetTooltipWindow() const;

    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);
    bool AddTranslateAccelerator(ITranslateAccelerator* translator);
    bool RemoveTranslateAccelerator(ITranslateAccelerator* translator);
    // Synchronous: the sender's notify listeners, then every receiver in
    // registration order (a listener's refusal does not keep the record from
    // them). Queued (`async`, from any thread): without `enableRepeat` a
    // waiting record of the same sender and type takes the new parameters
    // instead; the deferred-work message delivers the queue. A record that
    // names no virtual window is delivered with its sender's.
    void SendNotify(TNotifyMsg& msg, bool async = false, bool enableRepeat = true);
    void SendNotify(CControlUI* sender, std::wstring_view type, std::uintptr_t wParam = 0,
                    std::intptr_t lParam = 0, bool async = false, bool enableRepeat = true);

    // Timers of controls: the control gets a timer event with wParam = key.
    // A stopped timer restarts with its native id; a running one is left
    // alone (false). False also when the native timer cannot start.
    bool SetTimer(CControlUI* control, unsigned key, unsigned elapse);
    bool KillTimer(CControlUI* control, unsigned key);
    void KillTimer(CControlUI* control);
    void RemoveAllTimers();
    // Native timer id of a control's timer; 0 when it has none.
    std::uintptr_t GetNativeTimerIdForTesting(CControlUI* control, unsigned key) const;

    // Controls that want mouse-leave while the pointer is still inside.
    bool AddMouseLeaveNeeded(CControlUI* control);
    bool RemoveMouseLeaveNeeded(CControlUI* control);
    // Deletes the control when the deferred work runs.
    void AddDelayedCleanup(std::unique_ptr<CControlUI> control);
    // Forgets every reference to a control that is going away: focus, hover,
    // pressed, key, mouse-leave, option groups, timers, names and queued
    // notifications.
    void ReapObjects(CControlUI* control);

    // Routes one window message to the controls; true when it was claimed,
    // with `result` its answer.
    bool HandleWindowMessage(platform::ui::MessageId uMsg, platform::ui::WParam wParam,
                             platform::ui::LParam lParam, platform::ui::MessageResult& result);
    // Pre-message filters, Tab, system keys and shortcuts, before a message
    // is translated.
    bool PreHandleMessage(platform::ui::WindowHandle window, platform::ui::MessageId uMsg,
                          platform::ui::WParam wParam, platform::ui::LParam lParam,
                          platform::ui::MessageResult& result);
    // Called by message loops for every message; true when it was consumed.
    static bool PreTranslateMessage(const platform::ui::Message& msg);
    // Runs the translators of this manager; true when one consumed the message.
    bool TranslateAccelerator(const platform::ui::Message& msg);

    // Runs a control's event handler with the manager's current mouse
    // position, key state and time.
    void SendEvent(CControlUI* control, int type, platform::ui::WParam wParam = 0,
                   platform::ui::LParam lParam = 0, char16_t key = 0);

private:
    void DeliverQueuedNotifications();
    void DeliverNotify(TNotifyMsg& msg);
    void PostDeferredWork(bool needed);
    // Offers a message to `filters` in order (a copy: a filter may remove
    // itself); true, with `result` its answer, when one handled it.
    static bool RunMessageFilters(std::vector<IMessageFilterUI*> filters,
                                  platform::ui::MessageId uMsg, platform::ui::WParam wParam,
                                  platform::ui::LParam lParam, platform::ui::MessageResult& result);
    // The window's own messages, then the input (routed by the router), then
    // what is reflected to the child window that sent it.
    bool HandleFrameMessage(platform::ui::MessageId uMsg, platform::ui::WParam wParam,
                            platform::ui::LParam lParam, platform::ui::MessageResult& result);
    static bool ReflectToChild(platform::ui::MessageId uMsg, platform::ui::WParam wParam,
                               platform::ui::LParam lParam, platform::ui::MessageResult& result);
    bool PaintWindow();
    void PaintFocusRing(platform::ui::DeviceContext& dc);

    platform::ui::WindowHandle hWndPaint_ = platform::ui::WindowHandle::None;
    // Before the root: the controls of a tree being destroyed are forgotten
    // by the router as they go.
    std::unique_ptr<ManagerInputSink> inputSink_;
    std::unique_ptr<InputRouter> router_;
    bool firstLayout_ = false;
    bool painted_ = false;
    bool painting_ = false;
    std::vector<IMessageFilterUI*> preMessageFilters_;
    std::vector<IMessageFilterUI*> messageFilters_;
    std::vector<ITranslateAccelerator*> translators_;
    std::unique_ptr<TimerTable> timers_;
    std::unique_ptr<NotifyQueue> queue_;
    std::unique_ptr<DeferredDeletion> deferredDeletion_;

    std::unique_ptr<ImageTable> images_;
    std::unique_ptr<PictureDecodeAhead> decodeAhead_;
    std::unique_ptr<FontTable> fonts_;
    std::map<std::wstring, std::wstring, std::less<>> defaultAttributes_;
    WindowSettings settings_;
    // Before the root: options leave their group while the tree is destroyed.
    std::unique_ptr<ControlNameTable> names_;
    std::unique_ptr<CControlUI> root_;
    std::vector<INotifyUI*> notifiers_;
    bool forceShared_ = false;
    bool layoutNeeded_ = true;
};

}  // namespace SkinUI
