#pragma once
// What both X clipboard connections (the reader's and the owner's) ask of the server the same way.
#include <QByteArray>
#include <cstdlib>
#include <xcb/xcb.h>

namespace XcbReplies {

// A reply xcb allocated, freed when it goes out of scope.
template <typename Reply> struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// The atom of `name`, or none when the server did not answer.
inline xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    const Freed<xcb_intern_atom_reply_t> reply{
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace XcbReplies
