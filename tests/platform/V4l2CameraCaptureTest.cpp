#include "platform/V4l2CameraCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(V4l2CameraCapture, NoVideoNodeIsNoCamera)
{
    QTemporaryDir devices;
    ASSERT_TRUE(devices.isValid());
    V4l2CameraCapture capture(devices.path());
    EXPECT_EQ(capture.open().failure, CameraCapture::Failure::noCamera);
    EXPECT_FALSE(capture.isOpen());
    // Reading a camera that is not open fails cleanly, and closing it twice is harmless.
    EXPECT_FALSE(capture.next([](const CameraFrame&) { FAIL() << "no frame from a closed camera"; }, 0));
    capture.close();
    capture.close();
}

TEST(V4l2CameraCapture, NodesThatCannotCaptureAreSkipped)
{
    // Files named like video nodes that are no capture devices (as metadata nodes are not) count as none.
    QTemporaryDir devices;
    ASSERT_TRUE(devices.isValid());
    for (const char* name : {"video0", "video1"}) {
        QFile file(devices.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a camera");
    }
    V4l2CameraCapture capture(devices.path());
    EXPECT_EQ(capture.open().failure, CameraCapture::Failure::noCamera);
    EXPECT_FALSE(capture.isOpen());
}
