#pragma once
// The "Theme Editor" window: the editor's form in a scrolling pane on the left, the live preview of
// the draft with the status line on the right. The application keeps at most one; closing it drops
// unsaved edits.
#include "core/theme/ThemeActions.h"

#include <QWidget>
#include <memory>

class Favorites;
class QLabel;
class QScrollArea;
class QSplitter;
class ThemeActionContext;
class ThemeEditor;
class ThemeEditorForm;
class ThemePreview;
class ThemeStore;

class ThemeEditorWindow : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Theme Editor");
    static inline const QString identifier = QStringLiteral("theme-editor");
    // The list, the form and the preview side by side.
    static constexpr int listMinimumWidth = 300;
    static constexpr QSize defaultSize{1240, 720};
    static constexpr QSize minimumContentSize{1120, 600};
    static constexpr int statusLines = 4;

    // Without `env` the window asks its own questions over `library`. The editor loads the current
    // theme at once.
    ThemeEditorWindow(ThemeStore& themes, ThemeLibrary& library, Favorites& favs,
                      const ThemeActions::Env* env = nullptr, QWidget* parent = nullptr);
    ~ThemeEditorWindow() override;

    ThemeEditor& editor() const { return *m_editor; }
    ThemeEditorForm* form() const { return m_form; }
    ThemePreview* preview() const { return m_preview; }
    QLabel* statusLine() const { return m_status; }
    QSplitter* splitter() const { return m_splitter; }
    QScrollArea* formScroller() const { return m_scroller; }
    QScrollArea* listScroller() const { return m_listScroller; }

private:
    void showDraft();
    void showStatus();

    std::unique_ptr<ThemeActionContext> m_context;
    std::unique_ptr<ThemeEditor> m_editor;
    QSplitter* m_splitter = nullptr;
    QScrollArea* m_scroller = nullptr;
    QScrollArea* m_listScroller = nullptr;
    int m_listScroll = 0;
    bool m_restoringList = false;
    ThemeEditorForm* m_form = nullptr;
    ThemePreview* m_preview = nullptr;
    QLabel* m_status = nullptr;
};
