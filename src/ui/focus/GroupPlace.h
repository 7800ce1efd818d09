#pragma once
// The user's place in one tab group, shared by the keepers of its windows: the tabs of a group are one
// window to the user, so work in any tab's terminal makes the terminal the place of every tab, and a
// field chosen in one tab is the same slot's field in the tab shown next. Every tab window is built
// alike from the one drawer model, so a place is kept as the way down from a window's root view to it,
// which finds the same field in each window; the empty way is the terminal. The registry of tabs makes
// one for each group and hands it to the group's keepers. Main thread only.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class WindowKeyboard;

class GroupPlace : public QObject {
    Q_OBJECT
public:
    // One step down: to the `nth` child widget of that type and name.
    struct Step {
        QByteArray type;
        QString name;
        int nth = 0;
        bool operator==(const Step&) const = default;
    };
    using Way = QList<Step>;

    explicit GroupPlace(QObject* parent = nullptr);
    ~GroupPlace() override;

    // Where the user works: the way down to it; empty: the terminal.
    const Way& way() const { return m_way; }
    // The place moved, by the keeper `by`: the others follow.
    void set(const Way& way, const QObject* by);
    // No keeper has set a place yet: a group just made.
    bool fresh() const { return !m_set; }

    // The member on show, whose place gets keys typed while a switch to it is under way.
    WindowKeyboard* shown() const;
    void setShown(WindowKeyboard* keeper);

    // The way from `root` down to `widget` (which is `root` or inside it); empty when it is not.
    static Way wayTo(const QWidget& root, const QWidget& widget);
    // The widget at the end of `way` from `root`; none when a step finds nothing.
    static QWidget* follow(const QWidget& root, const Way& way);

signals:
    void moved(const QObject* by);

private:
    Way m_way;
    bool m_set = false;
    QPointer<WindowKeyboard> m_shown;
};
