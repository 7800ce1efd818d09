#pragma once
// The left pane of the theme editor: the theme list, the name and author, the action buttons and the
// Chrome, ANSI 16, Prompt and Font sections. It keeps no state of its own: every control shows the
// editor's draft (or a condition of it) and writes back through the editor. Button colours come from
// the current theme, never from the draft.
#include "core/theme/CyberTheme.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class ColorWell;
class Favorites;
class OutlineButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class ThemeEditor;
class ThemeEditorList;
class ThemeLibrary;

class ThemeEditorForm : public QWidget {
    Q_OBJECT

public:
    static inline const QString listCaption = QStringLiteral("Click to edit \u00B7 Apply makes it the active theme");
    static inline const QString modifiedText = QStringLiteral("\u25CF MODIFIED BUILT-IN");
    static inline const QString promptCharOKText = QStringLiteral("\u25CF OK");
    static inline const QString promptCharBadText = QStringLiteral("\u25CF 1\u20133 chars, no spaces or $ ` \\ %");
    static inline const QString customPaletteText = QStringLiteral("Custom palette");
    static inline const QString derivedPaletteText = QStringLiteral("Derived from chrome colors");
    // Sliders run over whole steps; this many make up 0…1.
    static constexpr int sliderSteps = 1000;

    // A colour row's label and the theme member it edits.
    struct ColorRow;

    enum class Action { save, duplicate, rename, remove, exportTheme, reset, restoreDefault, apply };

    ThemeEditorForm(ThemeEditor& editor, ThemeLibrary& library, Favorites& favs, QWidget* parent = nullptr);

    // Shows the editor's state again; cheap when little changed.
    void refresh();

    ThemeEditorList* list() const { return m_list; }
    // The "Themes" box with the list, out of the form, for a host that shows it beside the form; the
    // form keeps driving it. The caller owns it.
    QWidget* takeThemesSection();
    OutlineButton* button(Action action) const { return m_buttons.value(action); }
    // "chrome:<label>", "prompt:<label>" or "ansi:<index>".
    ColorWell* well(const QString& key) const { return m_wells.value(key); }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* authorField() const { return m_author; }
    QSlider* glowSlider() const { return m_glow; }
    QSlider* scanlinesSlider() const { return m_scanlines; }
    QComboBox* styleBox() const { return m_style; }
    QLineEdit* promptCharField() const { return m_promptChar; }
    QLabel* promptCharIndicator() const { return m_promptCharIndicator; }
    QLineEdit* familyField() const { return m_family; }
    QLineEdit* sizeField() const { return m_size; }
    QLabel* modifiedLabel() const { return m_modified; }
    QLabel* paletteCaption() const { return m_paletteCaption; }
    QPushButton* deriveButton() const { return m_derive; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void tintCaptions();
    QWidget* themesSection();
    QWidget* nameRow();
    QWidget* actions();
    QWidget* chromeSection();
    QWidget* ansiSection();
    QWidget* promptSection();
    QWidget* fontSection();
    OutlineButton* addButton(Action action, const QString& title, const QString& symbol,
                             std::function<void(ThemeEditor&)> run);
    ColorWell* addWell(const QString& key, const QString& label, bool showsHex);
    ColorWell* colorRow(const QString& key, const ColorRow& row);
    QSlider* slider(std::function<void(ThemeEditor&, double)> write);
    void refreshButtons(const CyberTheme& current);
    void refreshFields();
    void showSize(bool force);

    ThemeEditor& m_editor;
    ThemeLibrary& m_library;
    Favorites& m_favs;
    ThemeEditorList* m_list = nullptr;
    QPointer<QWidget> m_themesBox;
    QHash<Action, OutlineButton*> m_buttons;
    QHash<QString, ColorWell*> m_wells;
    QList<QLabel*> m_captions;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_author = nullptr;
    QSlider* m_glow = nullptr;
    QSlider* m_scanlines = nullptr;
    QComboBox* m_style = nullptr;
    QLineEdit* m_promptChar = nullptr;
    QLabel* m_promptCharIndicator = nullptr;
    QLineEdit* m_family = nullptr;
    QLineEdit* m_size = nullptr;
    QLabel* m_modified = nullptr;
    QLabel* m_paletteCaption = nullptr;
    QPushButton* m_derive = nullptr;
};
