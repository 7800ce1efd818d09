#pragma once
// Which help section the help window shows. The application owns the one instance and sets it before it
// opens the window; it lives for the run and is never stored, so every launch starts at What's New.
#include <QObject>
#include <QString>
#include <optional>

class HelpNav : public QObject {
    Q_OBJECT
public:
    // Starts at HelpBook::whatsNewID.
    explicit HelpNav(QObject* parent = nullptr);

    std::optional<QString> selected() const { return m_selected; }
    // Raises selectedChanged only when the value changes.
    void setSelected(const std::optional<QString>& id);

signals:
    void selectedChanged();

private:
    std::optional<QString> m_selected;
};
