/*
 * Writes one line of fake terminal output for a style, picked by a switch that hands over to one
 * writer per style. The writers share nothing but the caller's generator, wrapped in a Draw, so
 * the number and order of draws are part of the result: adding, dropping or swapping one changes
 * the rest of that line and what later lines show for the same seed. Text is put together in many
 * small statements because C++ leaves the order of the operands of + open, and two draws in one
 * expression could swap between compilers.
 */
#include "core/ambient/BusyLineGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Every draw is one step of the generator, read as an unsigned 64-bit state.
class Draw {
public:
    // Holds the caller's generator by reference, so what is drawn here moves the feed's own state
    // on. A copy would make the feed repeat the same values on its next line.
    explicit Draw(BusyRNG& rng) : m_rng(rng) {}

    // Takes the remainder, so n must not be 0. As the generator's low two bits count up, a
    // remainder by 4 depends just on the seed and on how many draws came before it.
    std::uint64_t below(std::uint64_t n) { return m_rng.next() % n; }
    // Both ends are included and low must not be above high. For in(1, 254) a state of 1000 leaves
    // 1000 % 254 = 238 and gives 239.
    long long in(long long low, long long high) { return low + (long long)(below(std::uint64_t(high - low + 1))); }
    int byte() { return int(below(256)); }
    // Stays below 1, so a scaled value such as 360 * fraction() doesn't reach its upper end before
    // it is rounded for print.
    double fraction() { return m_rng.unit(); }
    std::uint32_t low32() { return std::uint32_t(m_rng.next()); }
    // An empty list would divide by zero. Listing an entry twice is how the writers give it more
    // weight, and changing a list's length changes which entry a given state picks.
    template <std::size_t N> const char* pick(const std::array<const char*, N>& list) { return list[below(N)]; }
    template <std::size_t N> int pick(const std::array<int, N>& list) { return list[below(N)]; }

    // "3F 0A 9C 11"
    std::string hexGroup(int bytes)
    {
        std::string text;
        for (int index = 0; index < bytes; ++index) {
            // Two digits and the closing zero take three of the four chars. byte() stays within 0
            // to 255, so a third digit can't appear.
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02X", byte());
            if (index > 0)
                text += ' ';
            text += pair;
        }
        return text;
    }

    // "3f0a9c"
    std::string hexRun(int bytes)
    {
        std::string text;
        for (int index = 0; index < bytes; ++index) {
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02x", byte());
            text += pair;
        }
        return text;
    }

private:
    BusyRNG& m_rng;
};

// printf into a string; numbers always in the C locale's form.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...)
{
    // Room for 255 characters and the closing zero; a longer result is cut there.
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    const int length = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, or a negative number on failure.
    // The clamp turns the first into what the buffer really holds and the second into an empty
    // string.
    return std::string(buffer, std::size_t(std::clamp(length, 0, int(sizeof buffer) - 1)));
}

std::string number(long long value)
{
    return std::to_string(value);
}

// The piece may be several bytes long, as the UTF-8 bar blocks are, which is why it is a string
// and not a char. A count of 0 gives an empty string.
std::string repeated(const char* piece, long long count)
{
    std::string text;
    for (long long index = 0; index < count; ++index)
        text += piece;
    return text;
}

// Width counts bytes, not characters, so it lines up columns for ASCII text only. Text already as
// wide or wider comes back whole, never cut.
std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// The remainders come lowest digit first, so each goes in at the front: 71 gives "z" (35), then
// "1" before it, "1z".
std::string base36(std::uint32_t value)
{
    std::string digits;
    // The test comes after the first digit so that 0 gives "0" and not an empty string.
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
        value /= 36;
    } while (value > 0);
    return digits;
}

std::string hacker(Draw& d)
{
    static constexpr std::array<const char*, 10> actions{"DECRYPTING", "INJECTING", "TRACING",   "BYPASSING",
                                                         "COMPILING",  "EXFIL",     "HANDSHAKE", "SCANNING",
                                                         "BRUTEFORCE", "PATCHING"};
    static constexpr std::array<const char*, 10> targets{"ICE layer",   "mainframe", "node 10.13.37.", "kernel hook",
                                                         "proxy chain", "firewall",  "port ",          "/dev/neural",
                                                         "blackwall",   "daemon"};
    std::string text = "[" + std::string(d.pick(actions)) + "] ";
    text += d.pick(targets);
    text += number(d.in(1, 254));
    return text + " :: 0x" + d.hexGroup(4);
}

std::string cracker(Draw& d)
{
    static constexpr std::array<const char*, 5> lists{"rockyou", "secLists", "darkweb-2026", "corp-leaks",
                                                      "wifi-defaults"};
    std::string text = d.hexGroup(4) + "  …";
    // Four to ten stars, as below(7) gives 0 to 6.
    text += repeated("*", 4 + (long long)d.below(7));
    text += "  [" + std::string(d.pick(lists)) + "]  ";
    return text + format("%.1f", 1000 + 9000 * d.fraction()) + " MH/s";
}

// The time is drawn afresh for each line, so it does not run forward from one line to the next.
// The last part of the address keeps to 1 to 254, clear of 0 and 255.
std::string sniff(Draw& d)
{
    static constexpr std::array<const char*, 6> protocols{"TCP", "UDP", "TLS", "DNS", "ICMP", "HTTP"};
    const int hours = int(d.below(24));
    const int minutes = int(d.below(60));
    const int seconds = int(d.below(60));
    const int millis = int(d.below(1000));
    std::string text = format("%02d:%02d:%02d.%03d", hours, minutes, seconds, millis);
    text += "  " + std::string(d.pick(protocols)) + "  10.";
    text += number(d.byte()) + ".";
    text += number(d.byte()) + ".";
    text += number(d.in(1, 254)) + ":";
    text += number(d.in(1, 65535));
    return text + " →  " + d.hexGroup(8);
}

std::string uplink(Draw& d)
{
    static constexpr std::array<const char*, 5> states{"LOCK", "TRACK", "SLEW", "AOS", "LOS"};
    const double azimuth = 360 * d.fraction();
    const double elevation = 90 * d.fraction() - 5;
    const double ratio = 22 * d.fraction() + 3;
    // Zero padding keeps the columns still while the values change: an azimuth of 7.5 prints as
    // "007.5" and an elevation of 7.5 as "+07.5", where the sign counts towards the width.
    // Elevation starts at -5, so the sign is needed.
    std::string text = format("AZ %05.1f  EL %+05.1f  SNR %4.1f dB  ", azimuth, elevation, ratio);
    text += d.pick(states);
    return text + "  BER 1e-" + number(d.in(3, 9));
}

std::string decrypt(Draw& d)
{
    std::string text = format("0x%04X", unsigned(d.below(65536))) + ":  ";
    text += d.hexGroup(12);
    // The 1 is added after the draw, so blocks run from 1 to 4096 and not from 0.
    return text + "   // block " + number((long long)d.below(4096) + 1) + " of ICE";
}

std::string compile(Draw& d)
{
    static constexpr std::array<const char*, 6> tools{"cc", "ld", "strip", "objcopy", "as", "ranlib"};
    static constexpr std::array<const char*, 5> stems{"shellcode", "payload", "stager", "dropper", "loader"};
    static constexpr std::array<const char*, 4> extensions{"c", "S", "o", "so"};
    std::string text = "[" + std::string(d.pick(tools)) + "]  ";
    text += d.pick(stems);
    text += "." + std::string(d.pick(extensions));
    return text + "  " + number(d.in(1, 999)) + " ms";
}

std::string portscan(Draw& d)
{
    static constexpr std::array<const char*, 5> states{"open", "filtered", "closed", "syn-ack", "rst"};
    static constexpr std::array<const char*, 7> services{"ssh", "http", "smb", "rdp", "dns", "mysql", "unknown"};
    // The port is set right in five places, enough for 65535, and the state below is padded to
    // eight, the length of "filtered", so the ttl column stays in line.
    std::string text = format("port %5lld/tcp  ", d.in(1, 65535));
    text += padded(d.pick(states), 8);
    text += "  ttl=" + number(d.in(32, 128));
    return text + "  " + d.pick(services);
}

// Writes either an iptables line or a packet filter line. The two forms take different numbers of
// draws, so the form chosen also decides where the generator stands for the next line.
std::string firewall(Draw& d)
{
    // Repeats are weights: of the seven entries two are "block" and three are "pass".
    static constexpr std::array<const char*, 7> actions{"block", "block", "pass", "pass", "pass", "drop", "reject"};
    static constexpr std::array<const char*, 3> protocols{"tcp", "udp", "icmp"};
    static constexpr std::array<const char*, 3> upperProtocols{"TCP", "UDP", "ICMP"};
    static constexpr std::array<int, 8> iptablesPorts{22, 23, 80, 443, 445, 3389, 5900, 8080};
    static constexpr std::array<const char*, 2> directions{"in", "out"};
    static constexpr std::array<int, 7> rulePorts{22, 53, 80, 443, 445, 3389, 51820};
    const std::string action = d.pick(actions);
    // An index and not a word, because the two forms spell the protocol in different case. Both
    // lists must keep the same order and length.
    const std::size_t protocol = d.below(protocols.size());
    const int hours = int(d.below(24));
    const int minutes = int(d.below(60));
    const int seconds = int(d.below(60));
    std::string text = format("%02d:%02d:%02d", hours, minutes, seconds);
    if (d.below(5) == 0) {
        text += " iptables: ";
        // This form knows two verdicts, so "block", "drop" and "reject" all become DROP.
        text += action == "pass" ? "ACCEPT" : "DROP";
        text += " IN=eth0 SRC=" + number(d.in(1, 223)) + ".";
        text += number(d.byte()) + ".";
        text += number(d.byte()) + ".";
        text += number(d.in(1, 254));
        text += " PROTO=" + std::string(upperProtocols[protocol]);
        return text + " DPT=" + number(d.pick(iptablesPorts));
    }
    text += " rule " + number((long long)d.below(64) + 1) + "/0(match): " + action + " ";
    text += d.pick(directions);
    // The first part stops at 223 because IPv4 multicast starts at 224. The port follows the
    // address after a dot, not a colon, on both sides of the ">".
    text += " on en0: " + number(d.in(1, 223)) + ".";
    text += number(d.byte()) + ".";
    text += number(d.byte()) + ".";
    text += number(d.in(1, 254)) + ".";
    text += number(d.in(1024, 65535));
    text += " > 10.0.1." + number(d.in(2, 254)) + ".";
    text += number(d.pick(rulePorts));
    return text + ": " + protocols[protocol];
}

std::string exfil(Draw& d)
{
    static constexpr std::array<const char*, 3> answers{"OK", "RETRY", "ACK"};
    // Drawn ahead of the chunk number although it is shown after it. Moving it into the expression
    // below would put two draws in one statement and leave their order open.
    const long long size = d.in(64, 4096);
    std::string text = "chunk #" + number(d.in(1, 9999)) + "  " + number(size) + " KiB  CRC ";
    text += d.hexGroup(2);
    text += "  →  relay-" + number(d.in(1, 12)) + "." + BusyLineGenerator::relayTopLevel;
    return text + "  [" + d.pick(answers) + "]";
}

std::string install(Draw& d)
{
    static constexpr std::array<const char*, 10> packages{"openssl",   "libneon",   "zsh-glitch", "cyberdeck",
                                                          "ripgrep",   "ffmpeg",    "node",       "rustc",
                                                          "gitstatus", "icebreaker"};
    static constexpr std::array<const char*, 5> steps{"fetch", "pour", "link", "verify", "done"};
    std::string text = padded(d.pick(packages), 11);
    // Counts filled cells from 0 to 20, each worth 5 percent: 7 gives seven full cells, thirteen
    // light ones and "35%". The bar and the number come from this one draw and so agree, while the
    // step word is drawn apart from them.
    const long long filled = (long long)d.below(21);
    text += " [" + repeated("█", filled) + repeated("░", 20 - filled) + "] " + number(5 * filled) + "%  ";
    return text + d.pick(steps);
}

std::string logtail(Draw& d)
{
    static constexpr std::array<int, 11> statuses{200, 200, 200, 201, 204, 301, 304, 404, 403, 500, 502};
    static constexpr std::array<const char*, 4> methods{"GET", "POST", "PUT", "DELETE"};
    static constexpr std::array<const char*, 6> paths{"api/v2/nodes", "login", "vault",
                                                      "metrics",      "ws",    "assets/app.js"};
    static constexpr std::array<const char*, 2> dates{"Oct 14", "Oct 15"};
    static constexpr std::array<const char*, 4> processes{"sshd", "kernel", "cron", "nginx"};
    static constexpr std::array<const char*, 5> messages{"Accepted publickey", "Connection closed", "segfault at 0x0",
                                                         "session opened", "rate limit hit"};
    // Drawn before the form is chosen and shown only in the web request form. The system log form
    // spends the draw as well, so moving it into the branch would shift what follows there.
    const int status = d.pick(statuses);
    // A remainder of 0 leads to the system log form, the other three to the web request form.
    if (d.below(4) != 0) {
        std::string text = "10." + number(d.byte()) + ".";
        text += number(d.byte()) + ".";
        text += number(d.in(1, 254)) + " \"";
        text += d.pick(methods);
        text += " /" + std::string(d.pick(paths)) + " HTTP/1.1\" " + number(status) + " ";
        return text + number(d.in(120, 98000));
    }
    std::string text = std::string(d.pick(dates)) + " ";
    const int hours = int(d.below(24));
    const int minutes = int(d.below(60));
    const int seconds = int(d.below(60));
    text += format("%02d:%02d:%02d", hours, minutes, seconds) + " ";
    text += d.pick(processes);
    text += "[" + number(d.in(100, 9999)) + "]: ";
    return text + d.pick(messages);
}

std::string dmesg(Draw& d, qint64 tick)
{
    static constexpr std::array<const char*, 9> messages{
        "usb 2-1: new SuperSpeed device", "ACPI: Core revision",       "EXT4-fs (nvme0n1p2): mounted",
        "neural0: link up 40Gbps",        "audit: type=1400 apparmor", "PCI: bus 03 enumerated",
        "random: crng init done",         "ICE: watchdog armed",       "zuzozeri: firmware v7.3 loaded"};
    // The stamp climbs by 0.137 seconds per tick, with up to a second of scatter on top: tick 100
    // gives 13.7 to just under 14.7.
    std::string text = format("[%8.6f] ", 0.137 * double(tick) + d.fraction());
    // Needed only by the warning, but drawn for every line so that both forms take three draws.
    const long long pid = d.in(1, 999);
    // One more than the list holds: 0 to 8 pick a message and 9 falls through to the warning. If a
    // message is added, this bound has to grow with the list or the warning can no longer come up.
    const std::uint64_t message = d.below(10);
    if (message < messages.size())
        return text + messages[message];
    return text + "WARNING: CPU: 3 PID: " + number(pid) + " taint";
}

std::string dbmigrate(Draw& d)
{
    static constexpr std::array<const char*, 3> markers{"==", "--", "->"};
    static constexpr std::array<const char*, 5> migrations{"add_index", "create_users", "alter_nodes", "backfill_keys",
                                                           "drop_legacy"};
    const long long version = d.in(1, 240);
    std::string text = std::string(d.pick(markers)) + " " + format("%04lld", version) + "_";
    text += d.pick(migrations);
    // Drawn before the list is built, so it costs one draw whether or not the UPDATE entry is
    // picked.
    const long long count = d.in(1, 90000);
    const std::array<std::string, 7> actions{"migrating",  "migrated", "SELECT 4096", "UPDATE " + number(count),
                                             "LOCK TABLE", "ROLLBACK", "COMMIT"};
    text += ": " + actions[d.below(actions.size())];
    return text + " (" + format("%.4f", 3 * d.fraction()) + "s)";
}

std::string traceroute(Draw& d, qint64 tick)
{
    static constexpr std::array<const char*, 5> prefixes{"10", "172", "100", "62", "198"};
    // Follows the tick and not the generator, so the hops read 1 to 18 in order and start over:
    // tick 17 is hop 18 and tick 18 is hop 1.
    const int hop = int(tick % 18) + 1;
    // Taken before the timeout test although only the full line uses it; moving it below would
    // change which lines time out for a given seed.
    const double f = d.fraction();
    if (d.below(10) == 0)
        return format("%2d  * * *", hop);
    const char* prefix = d.pick(prefixes);
    const int second = d.byte();
    const int third = d.byte();
    const long long fourth = d.in(1, 254);
    // Times grow with the hop: hop 4 gives 14 ms plus up to 12. The second time adds up to 4 ms to
    // the first, so it is never the smaller one.
    const double first = 3.5 * hop + 12 * f;
    const double again = first + 4 * d.fraction();
    return format("%2d  %s.%d.%d.%lld  %.3f ms  %.3f ms", hop, prefix, second, third, fourth, first, again);
}

std::string k8s(Draw& d)
{
    static constexpr std::array<const char*, 5> names{"edge", "api", "ice-gw", "worker", "relay"};
    static constexpr std::array<const char*, 7> statuses{
        "Running", "Running", "ContainerCreating", "Pending", "Terminating", "CrashLoopBackOff", "Completed"};
    std::string text = std::string(d.pick(names)) + "-";
    text += d.hexRun(2);
    text += number(d.in(10, 99)) + "-";
    // A 32-bit value has at most seven base-36 digits, and the first five are kept. Small values
    // have fewer, which substr allows, so the suffix may be shorter than five.
    text += base36(d.low32()).substr(0, 5);
    text += "   " + number((long long)d.below(3)) + "/2   ";
    text += d.pick(statuses);
    return text + "   " + number(d.in(1, 59)) + "s";
}

// The run seems to learn because its figures follow the tick, with a little scatter from the
// generator; a boot that sets the tick back to 0 starts the training over.
std::string aitrain(Draw& d, qint64 tick)
{
    static constexpr std::array<const char*, 5> glyphs{"▁", "▂", "▃", "▅", "▇"};
    // Twelve lines to an epoch, counted from 1: tick 25 gives 25 / 12 + 1 = 3.
    const long long epoch = tick / 12 + 1;
    // Decays from about 2.6: at tick 90 it is 2.6 / e, about 0.96, plus up to 0.08. The floor
    // keeps a long run from showing a loss of zero.
    const double loss = std::max(2.6 * std::exp(-double(tick) / 90) + 0.08 * d.fraction(), 0.012);
    // The scatter stays below 64, the stride of one tick, so the step number rises with every
    // tick: tick 25 gives 1600 to 1663 and tick 26 starts at 1664.
    const long long step = 64 * tick + (long long)d.below(64);
    // Gains one point every three ticks from 40, so tick 90 gives 70 to 72. From tick 180 on the
    // cap always holds.
    const double accuracy = std::min(double(tick) / 3 + 40 + 2 * d.fraction(), 99.9);
    const char* glyph = d.pick(glyphs);
    return format("epoch %3lld  step %5lld  loss %.4f  acc %.2f%%  lr 3e-4  %s", epoch, step, loss, accuracy, glyph);
}

std::string rsync(Draw& d)
{
    static constexpr std::array<const char*, 5> folders{"vault", "dump", "keys", "maps", "logs"};
    static constexpr std::array<const char*, 3> kinds{"shard", "blk", "seg"};
    static constexpr std::array<const char*, 4> extensions{"bin", "tar.zst", "db", "pcap"};
    std::string text = std::string(d.pick(folders)) + "/";
    text += d.pick(kinds);
    text += "-" + format("%04u", unsigned(d.below(10000))) + ".";
    text += d.pick(extensions);
    // The size is set right in six places, enough for "900.0", so the columns after it don't jump.
    text += "  " + format("%6.1f", 900 * d.fraction()) + "MB  ";
    text += number(d.in(1, 100)) + "%  ";
    text += format("%.1f", 110 * d.fraction() + 5) + "MB/s  xfr#";
    return text + number(d.in(1, 999));
}

std::string gitclone(Draw& d)
{
    // Every line is drawn, so the generator moves the same way whichever is shown.
    std::array<std::string, 6> lines;
    lines[0] = "remote: Enumerating objects: " + number(d.in(1000, 99999)) + ", done.";
    // Draws the percentage, the count and the total in that order. The percentage is not worked
    // out from the other two. Callers must pass a totalLow above high, as 10000 is above 9999, so
    // that the count never exceeds its total.
    const auto counted = [&d](const char* lead, long long low, long long high, long long totalLow,
                              long long totalHigh) {
        std::string text = std::string(lead) + number(d.in(1, 100)) + "% (";
        text += number(d.in(low, high)) + "/";
        return text + number(d.in(totalLow, totalHigh)) + ")";
    };
    lines[1] = counted("remote: Counting objects: ", 100, 9999, 10000, 20000);
    lines[2] = counted("Receiving objects: ", 100, 9999, 10000, 20000);
    lines[2] += ", " + format("%.2f", 90 * d.fraction()) + " MiB | ";
    lines[2] += format("%.2f", 40 * d.fraction()) + " MiB/s";
    lines[3] = counted("Resolving deltas: ", 100, 9999, 10000, 20000);
    lines[4] = counted("Updating files: ", 10, 999, 1000, 4000);
    lines[5] = "From " + std::string(BusyLineGenerator::codeHost) + ":zlv/mainframe  " + d.hexRun(3) + "..";
    lines[5] += d.hexRun(3) + "  main -> origin/main";
    // The choice is the last draw, after all six texts are built.
    return lines[d.below(lines.size())];
}

} // namespace

QString BusyLineGenerator::line(BusyStyle style, BusyRNG& rng, qint64 tick)
{
    // Lives for this call only; the generator it moves belongs to the caller and keeps its new
    // state afterwards.
    Draw d(rng);
    switch (style) {
    case BusyStyle::random:
    case BusyStyle::hacker:
        // The writers return UTF-8, which fromStdString expects; the arrows, bar blocks and dots
        // would break under a one-byte encoding.
        return QString::fromStdString(hacker(d));
    case BusyStyle::cracker:
        return QString::fromStdString(cracker(d));
    case BusyStyle::sniff:
        return QString::fromStdString(sniff(d));
    case BusyStyle::uplink:
        return QString::fromStdString(uplink(d));
    case BusyStyle::decrypt:
        return QString::fromStdString(decrypt(d));
    case BusyStyle::compile:
        return QString::fromStdString(compile(d));
    case BusyStyle::portscan:
        return QString::fromStdString(portscan(d));
    case BusyStyle::firewall:
        return QString::fromStdString(firewall(d));
    case BusyStyle::exfil:
        return QString::fromStdString(exfil(d));
    case BusyStyle::install:
        return QString::fromStdString(install(d));
    case BusyStyle::logtail:
        return QString::fromStdString(logtail(d));
    case BusyStyle::dmesg:
        return QString::fromStdString(dmesg(d, tick));
    case BusyStyle::dbmigrate:
        return QString::fromStdString(dbmigrate(d));
    case BusyStyle::traceroute:
        return QString::fromStdString(traceroute(d, tick));
    case BusyStyle::k8s:
        return QString::fromStdString(k8s(d));
    case BusyStyle::aitrain:
        return QString::fromStdString(aitrain(d, tick));
    case BusyStyle::rsync:
        return QString::fromStdString(rsync(d));
    case BusyStyle::gitclone:
        return QString::fromStdString(gitclone(d));
    }
    // Reached only by a value outside the listed cases. With no default label above, compilers can
    // still warn when a new style has no writer.
    return QString::fromStdString(hacker(d));
}
