// Feeds arbitrary bytes to the settings store as its JSON file. Whatever the file holds, reads give a
// value or the default, and a value set afterwards is written and read back by a new store.
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

QTemporaryDir* folder()
{
    static int argc = 1;
    static char name[] = "settings_json_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    return &dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir* dir = folder();
    const QString path = dir->filePath(QStringLiteral("QuorTerm.json"));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    {
        Defaults store(path);
        store.registerDefaults({{QStringLiteral("n"), 7}});
        for (const char* key : {"a", "n", "theme", "slots", ""}) {
            const QString k = QString::fromLatin1(key);
            (void)store.object(k);
            (void)store.boolValue(k);
            (void)store.integer(k);
            (void)store.doubleValue(k);
            (void)store.string(k);
            (void)store.stringList(k);
        }
        store.set(QStringLiteral("fuzz"), QStringLiteral("kept"));
        require(store.sync());
    }
    {
        Defaults again(path);
        require(again.string(QStringLiteral("fuzz")) == QStringLiteral("kept"));
    }
    // An unreadable file is copied aside before it is replaced: clear those copies out.
    QDir(dir->path()).removeRecursively();
    QDir().mkpath(dir->path());
    return 0;
}
