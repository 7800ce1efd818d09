#pragma once
// The help window: the help book's sections in a sidebar and the chosen one drawn in the current
// theme's colours. It follows HelpNav, so the Help menu opens it at a section by setting the
// application's HelpNav first. The application keeps one, titled "QuorTerm Help".
#include "core/app/HelpSection.h"
#include "core/theme/CyberTheme.h"

#include <QPointer>
#include <QWidget>

class HelpNav;
class QListWidget;
class QScrollArea;
class QSplitter;
class ThemeStore;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString sceneID = QStringLiteral("help");
    static inline const QString title = QStringLiteral("QuorTerm Help");

    // Shows the window in `kept`, making it there when there is none, and brings it to the front. A
    // window it makes follows `themes` and `nav` and is deleted with the store.
    static HelpWindow* openOrRaise(QPointer<HelpWindow>& kept, ThemeStore& themes, HelpNav& nav);

    HelpWindow(ThemeStore& themes, HelpNav& nav, QWidget* parent = nullptr);

    // The inline Markdown of a help text as rich text; a text that cannot be read comes back unstyled.
    static QString md(const QString& text);
    // One block drawn with the theme's colours.
    static QWidget* block(const HelpSection::Block& block, const CyberTheme& theme, QWidget* parent = nullptr);

    QListWidget* sidebar() const { return m_sidebar; }
    QScrollArea* detail() const { return m_detail; }
    // The id of the section the detail shows; empty when the book has none.
    QString shownSectionID() const { return m_shownID; }

private:
    void applyTheme();
    void followNav();
    void showSection(bool force);

    QPointer<ThemeStore> m_themes;
    HelpNav& m_nav;
    CyberTheme m_theme;
    QSplitter* m_split = nullptr;
    QListWidget* m_sidebar = nullptr;
    QScrollArea* m_detail = nullptr;
    QString m_shownID;
};
