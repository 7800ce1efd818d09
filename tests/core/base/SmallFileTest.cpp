/*
 * Checks a bounded file read against real paths: a 10000-byte temporary file, a missing name, a
 * folder and a /proc entry, where a path that holds no readable file is expected to give an empty
 * result.
 */
#include "core/base/SmallFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SmallFile, ReadsUpToTheCapAndNothingFromAMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(10000, 'x'));
    // Closing writes out the buffered bytes, so the reads below find all 10000 on disk.
    file.close();

    EXPECT_EQ(SmallFile::read(path, 100).size(), 100);
    EXPECT_EQ(SmallFile::read(path).size(), 10000);
    EXPECT_TRUE(SmallFile::read(dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(SmallFile::text(dir.path()).isEmpty()); // a folder reads as nothing
}

TEST(SmallFile, ReadsProcFilesThatReportNoSize)
{
    // /proc reports a size of 0; the read must not stop there.
    ASSERT_EQ(QFile(QStringLiteral("/proc/self/status")).size(), 0);
    EXPECT_TRUE(SmallFile::text(QStringLiteral("/proc/self/status")).startsWith(u"Name:"));
}
