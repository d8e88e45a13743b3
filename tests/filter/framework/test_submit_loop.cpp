// The submit loop against the recording renderer: the order of every pass,
// the brackets around a loop, failures thrown inside a pass and statuses
// reported by its end.
#include <string>
#include <vector>

#include "Q3FrameworkTest.h"
#include "ViewerRig.h"
#include "framework/DScopedReference.h"
#include "framework/DSubmitLoop.h"
#include "framework/FailureCodes.h"
#include "qd3d/q3_recording_renderer.h"

namespace {

// A viewer that writes what the loop asks of it into a shared log, and can
// throw from its scene in a chosen pass.
class RecordingViewer : public DExtViewer {
public:
    RecordingViewer(DViewerObject& viewer, std::vector<std::string>& log)
        : viewer_(viewer), log_(log) {}

    // A null answer stands for a viewer that has no viewer object; it is what drives the loop into
    // its nil failure in the last test.
    DViewerObject* GetViewer() override { return withoutViewer ? nullptr : &viewer_; }
    void BeginDraw() override { log_.push_back("begin"); }
    void EndDraw() override { log_.push_back("enddraw"); }
    void SubmitStyles() override { log_.push_back("styles"); }
    void SubmitScene() override {
        // The count goes up before it is compared, so throwInScene is 1-based and its default of 0
        // never matches. With 2, the first pass gets through and the second throws.
        ++scenes;
        log_.push_back("scene");
        // The log entry is written before the throw, so a failing pass still shows its "scene".
        if (scenes == throwInScene) throw FourCharCode("q3Fl");
    }
    void PassHook() override { log_.push_back("hook"); }
    std::int32_t GetCameraKind() override { return 1; }
    WPoint* MapPoint(WPoint* out, const WPoint* in) override {
        *out = in[0];
        return out;
    }

    int scenes = 0;
    int throwInScene = 0;
    bool withoutViewer = false;

private:
    DViewerObject& viewer_;
    std::vector<std::string>& log_;
};

// The drawing loop with its start and end written into the log too.
class LoggedDraw : public DSubmitDraw {
public:
    explicit LoggedDraw(std::vector<std::string>& log) : log_(log) {}
    void StartPass() override {
        // Logged ahead of the base call, so a start that throws still leaves its "start" in the
        // log.
        log_.push_back("start");
        DSubmitDraw::StartPass();
    }
    TQ3ViewStatus EndPass() override {
        log_.push_back("end");
        return DSubmitDraw::EndPass();
    }

private:
    std::vector<std::string>& log_;
};

class SubmitLoop : public Q3FrameworkTest {
protected:
    void SetUp() override {
        Q3FrameworkTest::SetUp();
        recordingClass_ =
            Q3RecordingRenderer_Register("Test:SubmitLoop", nullptr, nullptr, 0, &type_);
        ASSERT_NE(recordingClass_, nullptr);
        renderer_ = Q3Renderer_NewFromType(type_);
        ASSERT_NE(renderer_, nullptr);
        recording_ = Q3RecordingRenderer_Log(renderer_);
        rig_ = std::make_unique<ViewerRig>(8, 8);
        rig_->viewer.SetRenderer(renderer_);
    }
    // Set-up is undone in reverse: the rig that was given the renderer goes first, then the test's
    // own reference, and only then the class. The unregistration has to report success, so it must
    // not run while the renderer is still held here.
    void TearDown() override {
        rig_.reset();
        Q3Object_Dispose(renderer_);
        EXPECT_EQ(Q3RecordingRenderer_Unregister(recordingClass_), kQ3Success);
        Q3FrameworkTest::TearDown();
    }
    int Recorded(TQ3XMethodType method) const {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of recorded calls of that method.
        for (const Q3RecordedCall& call : recording_->calls) n += call.method == method;
        return n;
    }

    TQ3XObjectClass recordingClass_ = nullptr;
    TQ3ObjectType type_ = 0;
    TQ3RendererObject renderer_ = nullptr;
    // Belongs to the renderer and is reached through it, so it must not be used once renderer_ is
    // disposed.
    Q3RecordingLog* recording_ = nullptr;
    std::unique_ptr<ViewerRig> rig_;
    std::vector<std::string> log_;
};

// Builds the log of a drawing in which each pass runs to its end. The bracket is written once
// however many passes there are: Passes(2) is "begin", two runs of the five pass entries, then
// "enddraw", 12 entries in all.
std::vector<std::string> Passes(int count) {
    std::vector<std::string> out{"begin"};
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), {"start", "hook", "styles", "scene", "end"});
    out.push_back("enddraw");
    return out;
}

TEST_F(SubmitLoop, RetraversalsRepeatThePassInsideOneBracket) {
    // One answer is used up by each end of a pass. Two retraversals and a done therefore make
    // three passes, while the renderer sees a single start of frame.
    recording_->endPassAnswers = {kQ3ViewStatusRetraverse, kQ3ViewStatusRetraverse,
                                  kQ3ViewStatusDone};
    RecordingViewer viewer(rig_->viewer, log_);
    LoggedDraw loop(log_);
    EXPECT_EQ(loop.Draw(&viewer), kQ3ViewStatusDone);
    EXPECT_EQ(log_, Passes(3));
    EXPECT_EQ(Recorded(kQ3XMethodTypeRendererStartPass), 3);
    EXPECT_EQ(Recorded(kQ3XMethodTypeRendererEndPass), 3);
    EXPECT_EQ(Recorded(kQ3XMethodTypeRendererStartFrame), 1);
    EXPECT_EQ(loop.GetExtViewer(), &viewer);
}

TEST_F(SubmitLoop, AFailureInTheSceneEndsThePassAndReachesTheCaller) {
    recording_->endPassAnswers = {kQ3ViewStatusRetraverse, kQ3ViewStatusRetraverse,
                                  kQ3ViewStatusDone};
    RecordingViewer viewer(rig_->viewer, log_);
    viewer.throwInScene = 2;
    LoggedDraw loop(log_);
    // The thrown code is the four characters q, 3, F, l packed high byte first: 0x71, 0x33, 0x46,
    // 0x6C.
    EXPECT_EQ(ThrownCode([&] { loop.Draw(&viewer); }), 0x7133466C);
    std::vector<std::string> expected = Passes(1);
    // Takes "enddraw" off the finished one-pass log so that the failing second pass can be added
    // inside the same bracket. That pass has its "end" too, although its scene threw.
    expected.pop_back();
    expected.insert(expected.end(), {"start", "hook", "styles", "scene", "end", "enddraw"});
    EXPECT_EQ(log_, expected);
    // The failing pass is ended in the renderer as well, and the retraversal scripted for it
    // starts no third pass.
    EXPECT_EQ(Recorded(kQ3XMethodTypeRendererEndPass), 2);

    // The view is free again: it takes another camera and draws anew.
    EXPECT_EQ(ThrownCode([&] { rig_->viewer.SetCamera(&rig_->camera); }), 0);
    log_.clear();
    // Drops the unused scripted answers, which would otherwise steer the next drawing. With none
    // left the renderer's end is expected to answer done after one pass.
    recording_->endPassAnswers.clear();
    viewer.throwInScene = 0;
    EXPECT_EQ(loop.Draw(&viewer), kQ3ViewStatusDone);
    EXPECT_EQ(log_, Passes(1));
    Q3Error_Get(nullptr);
}

TEST_F(SubmitLoop, AFailedStartIsEndedAndThrown) {
    RecordingViewer viewer(rig_->viewer, log_);
    LoggedDraw loop(log_);
    // Holds the view in a bounding box pass, so the rendering pass that the loop tries to start on
    // the same view is refused.
    ASSERT_EQ(Q3View_StartBoundingBox(rig_->viewer.GetQ3Object(), kQ3ComputeBoundsExact),
              kQ3Success);
    EXPECT_EQ(ThrownCode([&] { loop.Draw(&viewer); }), kFailQ3Status)
        << "a pass of another kind runs";
    // Neither the hook, the styles nor the scene is reached, yet the refused start is still paired
    // with an "end" and the bracket is closed.
    EXPECT_EQ(log_, (std::vector<std::string>{"begin", "start", "end", "enddraw"}));
    TQ3BoundingBox box;
    Q3View_EndBoundingBox(rig_->viewer.GetQ3Object(), &box);
    Q3Error_Get(nullptr);
}

TEST_F(SubmitLoop, AnErrorFromTheEndStopsQuietlyAndIsAnswered) {
    // The done answer queued behind the status would be taken only if the loop went round again.
    // The log of a single pass shows that it does not.
    for (const TQ3ViewStatus status : {kQ3ViewStatusError, kQ3ViewStatusCancelled}) {
        log_.clear();
        recording_->endPassAnswers = {status, kQ3ViewStatusDone};
        RecordingViewer viewer(rig_->viewer, log_);
        LoggedDraw loop(log_);
        // Starts as a value that neither case expects, so the later comparison can hold only if
        // Draw returned the status.
        TQ3ViewStatus answer = kQ3ViewStatusDone;
        EXPECT_EQ(ThrownCode([&] { answer = loop.Draw(&viewer); }), 0);
        EXPECT_EQ(answer, status);
        EXPECT_EQ(log_, Passes(1));
    }
}

TEST_F(SubmitLoop, ALoopWithoutAViewerThrows) {
    // Run is called without Draw, so no viewer has been handed to this loop.
    DSubmitDraw loop;
    EXPECT_EQ(ThrownCode([&] { loop.Run(); }), kFailNil);

    RecordingViewer viewer(rig_->viewer, log_);
    viewer.withoutViewer = true;
    LoggedDraw logged(log_);
    EXPECT_EQ(ThrownCode([&] { logged.Draw(&viewer); }), kFailNil)
        << "a viewer without a viewer object";
    // Unlike a start refused by the view, a missing viewer object leaves no "end" in the log:
    // there is no view whose pass could be ended. The bracket is still closed.
    EXPECT_EQ(log_, (std::vector<std::string>{"begin", "start", "enddraw"}));
}

} // namespace
