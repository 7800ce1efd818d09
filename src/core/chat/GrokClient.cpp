/*
 * Builds the POST for a chat question and maps the way it ended to a transcript line. send() joins
 * the client's settings with the encoded messages and starts the transfer; once it has ended,
 * lineWork() reads a whole answer with GrokChat::answer() and words the other ends through
 * GrokChat::failure().
 */
#include "core/chat/GrokClient.h"

#include "core/chat/HttpPost.h"

GrokClient::GrokClient(Config config, QObject* parent) : QObject(parent), m_config(std::move(config)) {}

HttpPost* GrokClient::send(const QString& key, const QString& model, const QList<GrokChat::Message>& messages)
{
    HttpPost::Request request;
    request.url = m_config.baseURL;
    // Replaces a path that the base address may carry.
    request.url.setPath(path);
    request.headers = {{"Authorization", "Bearer " + key.toUtf8()}, {"Content-Type", "application/json"}};
    request.body = GrokChat::requestBody(model, messages);
    request.idleMs = m_config.timeoutMs;
    // However long an answer, what is held of it stays bounded.
    request.bodyLimit = GrokChat::answerBytes;
    request.extraCertificates = m_config.extraCertificates;
    return new HttpPost(std::move(request), this);
}

GrokChat::Record GrokClient::lineFor(HttpPost& post)
{
    return lineWork(post)();
}

std::function<GrokChat::Record()> GrokClient::lineWork(HttpPost& post)
{
    GrokChat::Record line;
    switch (post.end()) {
    case HttpPost::End::answered:
        // Status and body are moved into the closure, so it needs the post no longer; a second
        // call would find the body empty.
        return [status = post.status(), body = post.takeBody()] { return GrokChat::answer(status, body); };
    case HttpPost::End::tooLarge:
        line = GrokChat::failure(tooLarge);
        break;
    case HttpPost::End::running: // given up before it ended
    case HttpPost::End::aborted:
    case HttpPost::End::timedOut:
        line = GrokChat::failure(timedOut);
        break;
    case HttpPost::End::failed:
        line = GrokChat::failure(post.errorString());
        break;
    }
    return [line] { return line; };
}
