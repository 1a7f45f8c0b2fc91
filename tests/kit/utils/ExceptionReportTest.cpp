/*
 * Pins down the exact text that ToLogString builds from an exception, a stack frame and an
 * optional object, down to CRLF breaks and trailing blanks. The fixture puts fixed device data
 * into the world's services, so the device block that closes a report is predictable. One test
 * compares a whole report; another searches for the parts that a nested exception and an attached
 * object add.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "_ZantrelSDK_Slim/utils/ExceptionExtensions.h"
#include "engine/platform/DeviceInfo.h"
#include "tests/kit/KitTestSupport.h"

namespace kit_test {
namespace {

using ZantrelSDKSlim::ExceptionExtensions;
using ZantrelSDKSlim::StackFrame;

class ExceptionReportTest : public KitFixture {
protected:
    // The service is registered by address, so the report reads this member: 2048 here comes back
    // as the Device Memory line.
    ExceptionReportTest() {
        m_Device = {"Linux 6.1", "Test Box", "Desktop", "box", "0123456789abcdef0123456789abcdef",
                    2048};
        m_World.Services().Set<engine::DeviceInfo>(&m_Device);
    }
    engine::DeviceInfo m_Device;
};

// Must agree with the values set in the fixture's constructor. The value lines end in a blank
// before the break, which the exact comparison needs.
const char* kDeviceLines =
    "Device Info:\r\n"
    "   Device OS: Linux 6.1 \r\n"
    "   Device Model: Test Box \r\n"
    "   Device Type: Desktop \r\n"
    "   Device Name: box \r\n"
    "   Device ID: 0123456789abcdef0123456789abcdef \r\n"
    "   Device Memory: 2048 \r\n";

TEST_F(ExceptionReportTest, PlainExceptionHasThreeHeadingsAndExactBreaks) {
    const StackFrame frame{"ZantrelSDKSlim", "AnalyticsManagerBase", "LogEvent"};
    // The exception is passed without being thrown. The location and the single trace line come
    // from the hand-made frame, so the expected text does not depend on the name of this test.
    std::string report = ExceptionExtensions::ToLogString(std::runtime_error("bad value"), frame);
    EXPECT_EQ(report, std::string("Exception Location:\r\n"
                                  "   Namespace: ZantrelSDKSlim\r\n"
                                  "   Class Name: AnalyticsManagerBase\r\n"
                                  "   Method Name: LogEvent\r\n"
                                  "Exception Information:\r\n"
                                  "   Message: bad value\r\n"
                                  "   Source: std::runtime_error\r\n\r\n"
                                  "Stack Trace: \r\n"
                                  " at ZantrelSDKSlim.AnalyticsManagerBase.LogEvent\r\n\r\n") +
                          kDeviceLines);
}

struct Sample {
    int Count = 3;
    std::string Name = "pool";
    std::vector<int> Sizes{1, 2};
    void Visit(engine::FieldVisitor& v) {
        engine::Field(v, "Count", Count);
        engine::Field(v, "Name", Name);
        engine::Field(v, "Sizes", Sizes);
    }
};

TEST_F(ExceptionReportTest, NestedExceptionAndObjectAddTheirParts) {
    std::string report;
    try {
        try {
            throw std::out_of_range("index 9");
        } catch (...) {
            // throw_with_nested captures the exception being handled, so it has to run inside this
            // handler; elsewhere the out_of_range would not be attached.
            std::throw_with_nested(std::runtime_error("load failed"));
        }
    } catch (const std::exception& e) {
        Sample sample;
        report = ExceptionExtensions::ToLogString(e, StackFrame::Here(), &sample);
    }
    // GoogleTest places a test's code in a method called TestBody, which is the name Here() picks
    // up.
    EXPECT_NE(report.find("   Method Name: TestBody\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("   Message: load failed\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\n   \r\nInner Exception Info:\r\n"
                          "      Message: index 9\r\n"
                          "      Source: std::out_of_range\r\n"),
              std::string::npos)
        << report;
    // A list is summarised by its size, so Sizes prints as [2 items] and not as 1 and 2. Ending
    // the match on the device heading shows that nothing comes between the two parts.
    EXPECT_NE(report.find("Additional Object Info\r\n   Count: 3, Name: pool, Sizes: [2 items]\r\n"
                          "Device Info:"),
              std::string::npos)
        << report;
}

TEST(StackFrame, SplitsTheQualifiedName) {
    struct Probe {
        static StackFrame Where() { return StackFrame::Here(); }
    };
    StackFrame frame = Probe::Where();
    EXPECT_EQ(frame.MethodName, "Where");
}

}  // namespace
}  // namespace kit_test
