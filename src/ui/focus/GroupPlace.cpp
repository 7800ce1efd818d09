/*
 * Describes a widget by its steps down from a root view, and finds the widget those steps lead to
 * under another root. The group's current list of steps is stored here. A change is announced with
 * its originator, so that a listener can skip its own.
 */
#include "ui/focus/GroupPlace.h"

#include "ui/focus/WindowKeyboard.h"

#include <QWidget>

namespace {

bool sameKind(const QWidget& a, const GroupPlace::Step& step)
{
    return a.metaObject()->className() == step.type && a.objectName() == step.name;
}

} // namespace

GroupPlace::GroupPlace(QObject* parent) : QObject(parent) {}

GroupPlace::~GroupPlace() = default;

WindowKeyboard* GroupPlace::shown() const
{
    return m_shown;
}

void GroupPlace::setShown(WindowKeyboard* keeper)
{
    m_shown = keeper;
}

void GroupPlace::set(const Way& way, const QObject* by)
{
    // Set before the comparison: a first place equal to the initial empty way emits nothing, yet
    // must end fresh(), or the next keeper to join would publish its place over it.
    m_set = true;
    if (m_way == way)
        return;
    m_way = way;
    emit moved(by);
}

GroupPlace::Way GroupPlace::wayTo(const QWidget& root, const QWidget& widget)
{
    Way way;
    for (const QWidget* w = &widget; w != &root; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent || w->isWindow())
            return {};
        // The count covers earlier siblings of the same type and name: after two of them, nth is
        // 2.
        Step step{w->metaObject()->className(), w->objectName(), 0};
        for (const QObject* sibling : parent->children()) {
            if (sibling == w)
                break;
            if (const auto* other = qobject_cast<const QWidget*>(sibling); other && sameKind(*other, step))
                ++step.nth;
        }
        way.prepend(step);
    }
    return way;
}

QWidget* GroupPlace::follow(const QWidget& root, const Way& way)
{
    QWidget* at = const_cast<QWidget*>(&root);
    for (const Step& step : way) {
        int nth = step.nth;
        QWidget* next = nullptr;
        for (QObject* child : at->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isWindow() && sameKind(*w, step) && nth-- == 0) {
                next = w;
                break;
            }
        }
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}
