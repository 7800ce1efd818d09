#pragma once
// The drawer widget of kind "grok": a small chat with xAI's Grok. Each question goes out with a fixed
// system instruction and the recent conversation and, while screen sharing is on, a fenced block of the
// tab's terminal text; the answer (or the failure) becomes a transcript line. The key is read from the
// keyring for every question and held nowhere else; the transcript lives only as long as the widget,
// and so does its request: a widget that goes away cancels it, and its answer is never read.
#include "core/chat/GrokChat.h"
#include "core/chat/GrokScreenConsent.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QList>
#include <QPointer>
#include <functional>

class Defaults;
class DrawerModel;
class GrokClient;
class HttpPost;
class OutlineButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class GrokBotWidget : public CyberWidget {
    Q_OBJECT
public:
    static inline const QString keyAccount = GrokChat::keyAccount;
    static inline const QString screenContextKey = GrokScreenConsent::screenContextKey;

    // Asks the user to agree to screen sharing; true only when they did.
    using Ask = std::function<bool(QWidget* parent)>;
    struct Services {
        GrokClient* client = nullptr; // none: one of its own to xAI
        Defaults* defaults = nullptr; // none: the context's
        Ask ask;                      // none: the consent alert
    };

    explicit GrokBotWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    GrokBotWidget(const CyberTheme& theme, Services services, QWidget* parent = nullptr);
    ~GrokBotWidget() override;

    static GrokChat::Outgoing outgoingText(const QString& question, bool share,
                                           const GrokChat::ContextProvider& context)
    {
        return GrokChat::outgoingText(question, share, context);
    }

    // Sends the question field's text (Return in the field, the Send button).
    void send();

    const QList<GrokChat::Record>& messages() const { return m_messages; }
    bool busy() const { return m_busy; }
    bool hasKey() const { return m_hasKey; }
    bool shareScreen() const;
    bool askingConsent() const { return m_askConsent; }

    QLineEdit* field() const { return m_field; }
    QWidget* typingField() const override;
    QPushButton* screenButton() const { return m_screen; }
    OutlineButton* sendButton() const { return m_send; }
    QLabel* keyNotice() const { return m_keyNotice; }
    QLabel* sharedBadge() const { return m_badge; }
    QTextEdit* transcript() const { return m_transcript; }
    // The transcript's lines as shown, the hint and the thinking line included.
    QStringList transcriptLines() const;

signals:
    // An exchange ended with its assistant line.
    void answered();

protected:
    void themeChanged() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextChanged() override;
    void defaultChanged(const QString& key) override;

private:
    // The API key in the context's keyring; none without a keyring.
    std::optional<QString> storedKey() const;
    void readKey();
    void toggleScreen();
    void finish(HttpPost* post);
    void append(const GrokChat::Record& record);
    void refresh();
    void restyle();
    void syncTranscript();
    void colourVisible();
    void addBlock(const QString& text, int tone);
    void removeBlock(bool first);

    GrokClient* m_client;
    QPointer<DrawerModel> m_secrets; // announces keyring changes
    QMetaObject::Connection m_secretsWatch;
    Ask m_ask;
    QList<GrokChat::Record> m_messages; // the last `GrokChat::transcriptLimit` records
    qint64 m_appended = 0;              // records ever appended
    // Which records the document shows, counted as in `m_appended`, and its two extra lines.
    qint64 m_shownFrom = 0;
    qint64 m_shownTo = 0;
    bool m_hintShown = false;
    bool m_thinkingShown = false;
    bool m_busy = false;
    bool m_hasKey = false;
    bool m_askConsent = false;
    QPointer<HttpPost> m_post;

    QLabel* m_keyNotice;
    QLabel* m_badge;
    QTextEdit* m_transcript;
    QPushButton* m_screen;
    QLineEdit* m_field;
    OutlineButton* m_send;
};
