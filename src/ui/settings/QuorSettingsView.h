#pragma once
// The settings form: eleven sections in one scrolling column, each control storing its setting at once
// (no Apply). LOGGING and THEMES are built here; the other sections are views of their own. The form
// follows the current theme, the session log, the theme library and the favourites as they change.
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeActions.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Defaults;
class Favorites;
class GrokPrivacySettingsSection;
class HazardSettingsSection;
class JackInSettingsSection;
class OutlineButton;
class PerformanceModsSection;
class PromptStylesSettingsSection;
class QLabel;
class RenderSettings;
class RenderSettingsSection;
class SessionLog;
class ShellSetup;
class SSHShareSettingsSection;
class TabsSettingsSection;
class ThemeActionContext;
class ThemeEditorList;
class ThemeLibrary;
class ThemeStore;
class UpdaterCenter;
class UpdateSettingsSection;

class QuorSettingsView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int side = 560;
    static inline const QStringList headers{
        QStringLiteral("UPDATES"),    QStringLiteral("LOGGING"),          QStringLiteral("THEMES"),
        QStringLiteral("APPEARANCE"), QStringLiteral("PROMPT"),           QStringLiteral("SSH"),
        QStringLiteral("GROK BOT"),   QStringLiteral("RENDERING"),        QStringLiteral("PROMPT STYLES"),
        QStringLiteral("TABS"),       QStringLiteral("PERFORMANCE MODS"),
    };

    // What the form reads and changes. The program's are the application's own (see services()).
    struct Services {
        ThemeStore& themes;
        Defaults& defaults;
        SessionLog& log;
        ThemeLibrary& library;
        Favorites& favs;
        UpdaterCenter& updater;
        RenderSettings& render;
        // The prompt style rows and the hazard switch reach the shells through it.
        ShellSetup& shell;
        // None: the desktop's dialogs over this window.
        const ThemeActions::Env* themeActions = nullptr;
        // After a stored hazard change; none: the shell setup's update of the prompts.
        std::function<void()> hazardChanged = {};
        // The screen-sharing consent question; none: the program's alert.
        std::function<bool(QWidget*)> askConsent = {};
        // The folder chooser; none: the desktop's folder dialog.
        std::function<void(QWidget*)> chooseLogFolder = {};
        // The computer and host names the hazard patterns are tried on; none: this machine's.
        std::optional<std::pair<QString, QString>> machineNames = std::nullopt;
    };
    // The application's own, for the settings window.
    static Services services(Defaults& defaults, ThemeStore& themes, RenderSettings& render, SessionLog& log,
                             UpdaterCenter& updater, ThemeLibrary& library, Favorites& favs, ShellSetup& shell);

    explicit QuorSettingsView(const Services& services, QWidget* parent = nullptr);
    ~QuorSettingsView() override;

    // The section views in form order, headers included.
    QList<QWidget*> sections() const { return m_sections; }
    UpdateSettingsSection* updates() const { return m_updates; }
    JackInSettingsSection* appearance() const { return m_appearance; }
    HazardSettingsSection* hazard() const { return m_hazard; }
    SSHShareSettingsSection* ssh() const { return m_ssh; }
    GrokPrivacySettingsSection* grok() const { return m_grok; }
    RenderSettingsSection* rendering() const { return m_rendering; }
    PromptStylesSettingsSection* promptStyles() const { return m_promptStyles; }
    TabsSettingsSection* tabs() const { return m_tabs; }
    PerformanceModsSection* performance() const { return m_performance; }

    // LOGGING
    QString logFolderText() const;
    OutlineButton* chooseFolderButton() const { return m_choose; }
    OutlineButton* useDefaultButton() const { return m_useDefault; }
    OutlineButton* openFolderButton() const { return m_openFolder; }
    OutlineButton* loggingButton() const { return m_logging; }
    // THEMES
    QLabel* currentThemeLabel() const { return m_currentTheme; }
    OutlineButton* restoreButton() const { return m_restore; }
    OutlineButton* restoreAllButton() const { return m_restoreAll; }
    ThemeEditorList* themeList() const { return m_themeList; }
    QLabel* modifiedLine() const { return m_modified; }

private:
    QWidget* buildLogging(QWidget* parent);
    QWidget* buildThemes(QWidget* parent);
    void applyTheme();
    void refreshLogging();
    void refreshThemes();
    const ThemeActions::Env& actions();

    Services m_services;
    CyberTheme m_theme;
    std::unique_ptr<ThemeActionContext> m_actionContext;
    QList<QWidget*> m_sections;
    QList<QLabel*> m_headers; // of the two sections built here
    QList<QLabel*> m_notes;

    UpdateSettingsSection* m_updates = nullptr;
    JackInSettingsSection* m_appearance = nullptr;
    HazardSettingsSection* m_hazard = nullptr;
    SSHShareSettingsSection* m_ssh = nullptr;
    GrokPrivacySettingsSection* m_grok = nullptr;
    RenderSettingsSection* m_rendering = nullptr;
    PromptStylesSettingsSection* m_promptStyles = nullptr;
    TabsSettingsSection* m_tabs = nullptr;
    PerformanceModsSection* m_performance = nullptr;

    QLabel* m_folderCaption = nullptr;
    QLabel* m_folder = nullptr;
    OutlineButton* m_choose = nullptr;
    OutlineButton* m_useDefault = nullptr;
    OutlineButton* m_openFolder = nullptr;
    OutlineButton* m_logging = nullptr;

    QLabel* m_themeCaption = nullptr;
    QLabel* m_currentTheme = nullptr;
    OutlineButton* m_restore = nullptr;
    OutlineButton* m_restoreAll = nullptr;
    ThemeEditorList* m_themeList = nullptr;
    QLabel* m_modified = nullptr;
};
