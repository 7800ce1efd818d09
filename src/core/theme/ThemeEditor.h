#pragma once
// The theme editor's working state: a draft copy of one theme that the form edits and the preview
// shows, the id it was loaded from, and the status line under the preview. The draft is a value:
// library reloads never touch it, only load() and the editing calls do. Every change on disk goes
// through the library or the theme actions, and the program's current theme is changed only through
// the store. Main thread only.
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeActions.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class ThemeStore;

class ThemeEditor : public QObject {
    Q_OBJECT

public:
    // One packed colour member of a theme, chrome or prompt, that a colour row reads and writes.
    class ColorPath {
    public:
        constexpr ColorPath(std::uint32_t CyberTheme::*member) : m_chrome(member) {}
        constexpr ColorPath(std::uint32_t CyberTheme::PromptColors::*member) : m_prompt(member) {}
        std::uint32_t get(const CyberTheme& theme) const { return m_chrome ? theme.*m_chrome : theme.prompt.*m_prompt; }
        void set(CyberTheme& theme, std::uint32_t value) const
        {
            (m_chrome ? theme.*m_chrome : theme.prompt.*m_prompt) = value;
        }

    private:
        std::uint32_t CyberTheme::*m_chrome = nullptr;
        std::uint32_t CyberTheme::PromptColors::*m_prompt = nullptr;
    };

    // The texts of the rename prompt.
    static inline const QString renameMessage = QStringLiteral("Rename theme");
    static inline const QString renameButton = QStringLiteral("Rename");

    // The draft starts as the first built-in with an empty status; start() loads the current theme.
    // `env` is kept by reference and must outlive the editor.
    ThemeEditor(ThemeStore& themes, const ThemeActions::Env& env, QObject* parent = nullptr);

    // The packed sRGB value of a picked colour: each channel clamped to 0…1, times 255, rounded half
    // away from zero; opacity dropped. An invalid colour is black.
    static std::uint32_t hexValue(const QColor& colour);
    // A prompt character may be saved: one to three characters, none unsafe inside the prompt.
    static bool promptCharOK(const QString& character);

    // Loads the current theme, then follows changes of it made elsewhere.
    void start();

    const CyberTheme& draft() const { return m_draft; }
    const QString& loadedID() const { return m_loadedID; }
    const QString& status() const { return m_status; }
    bool statusIsError() const { return m_statusIsError; }
    ThemeStore& themes() const { return m_themes; }

    // Conditions of the draft, read afresh from the catalog and the store on every call.
    bool isBuiltIn() const { return m_draft.isBuiltIn; }
    bool isModified() const;
    bool isSaved() const;
    bool isActive() const;
    bool promptCharOK() const { return promptCharOK(m_draft.prompt.character); }

    // When each action is offered enabled.
    bool canSave() const { return promptCharOK(); }
    bool canDuplicate() const { return promptCharOK(); }
    bool canExport() const { return promptCharOK(); }
    bool canRename() const { return !isBuiltIn() && isSaved(); }
    bool canDelete() const { return !isBuiltIn() && isSaved(); }
    bool canRestoreDefault() const { return isBuiltIn() && isModified(); }
    bool canApply() const { return isSaved() && !isActive(); }
    bool canDeriveFromChrome() const { return m_draft.ansiOverride.has_value(); }

    // Replaces the draft with the catalog's theme for the id (the first built-in when none has it).
    void load(const QString& id);

    // The actions. Save stores a built-in draft as an override and a user draft in place.
    void save();
    void saveOverride();
    void save(bool asCopy);
    void duplicate() { save(true); }
    // Asks for a new name through the dialogs, then renames the draft's theme.
    void rename();
    void deleteTheme();
    void exportTheme();
    void reset() { load(m_loadedID); }
    void restoreDefault();
    // Makes the saved version of the draft's theme current; unsaved edits stay in the editor.
    void apply();
    void deriveFromChrome();

    // The form's bindings to the draft.
    void setColor(ColorPath path, std::uint32_t value);
    // Turns a derived palette into a custom one holding the derived values with one entry changed.
    void setAnsi(int index, std::uint32_t value);
    void setName(const QString& name);
    void setAuthor(const QString& author);
    void setGlow(double glow);
    void setScanlines(double scanlines);
    void setPromptStyle(PromptStyle style);
    void setPromptChar(const QString& character);
    // The empty text removes the family.
    void setFontFamily(const QString& family);
    // A size of 0 or below removes the size; an infinite one is ignored.
    void setFontSize(double size);

signals:
    // The draft changed (by a load, an action or an edit). The conditions also change with the store
    // and the catalog, which views watch themselves.
    void draftChanged();
    void statusChanged();

private:
    void setStatus(const QString& text, bool isError);
    void setDraft(const CyberTheme& theme);
    void edit(const std::function<void(CyberTheme&)>& change);
    void failed(const QString& prefix, const ThemeError& error);
    void adoptSaved(const CyberTheme& saved);
    void themeIDChanged();
    const ThemeCatalog& catalog() const { return m_env.library.catalog(); }

    ThemeStore& m_themes;
    const ThemeActions::Env& m_env;
    CyberTheme m_draft;
    QString m_loadedID;
    QString m_status;
    bool m_statusIsError = false;
    bool m_started = false;
};
