// The 3D system's start-up and shutdown, the metafile reader and camera
// fitting.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelRendererDouble.h"
#include "Q3FrameworkTest.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/DBounds.h"
#include "framework/DDisplayGroup.h"
#include "framework/FailureCodes.h"
#include "framework/K3DMFReader.h"
#include "framework/K3DSystem.h"
#include "framework/K3DViewMatrix.h"

namespace {

// The smallest concrete system: it has no picker, and its view matrix is a member, so the pointer
// from GetViewMatrix is good for as long as the system lives.
class TestSystem : public K3DSystem {
public:
    K3DPicker* GetPicker() override { return nullptr; }
    K3DViewMatrix* GetViewMatrix() override { return &fMatrix; }

private:
    K3DViewMatrix fMatrix;
};

class SystemTest : public ::testing::Test {
protected:
    // Runs after the locals of each test are gone, so it checks that the destructors, or the
    // clean-up of a failed constructor, closed the library and cleared the instance pointer. A
    // test that calls Q3Initialize itself must balance it before this point.
    void TearDown() override {
        KernelRendererDouble::Unbind();
        EXPECT_EQ(Q3IsInitialized(), kQ3False) << "the 3D system was left open";
        EXPECT_EQ(K3DSystem::GetInstance(), nullptr);
    }
};

TEST_F(SystemTest, BoundStartUpRegistersTheRendererThenTheElementClassesAndShutdownUndoesAll) {
    KernelRendererDouble::Bind();
    {
        // Lives in an inner scope so that its destructor has run by the time the unregistration is
        // counted below.
        TestSystem system;
        EXPECT_EQ(K3DSystem::GetInstance(), &system);
        EXPECT_EQ(Q3IsInitialized(), kQ3True);
        EXPECT_EQ(gKernelDouble.registers, 1);
        EXPECT_EQ(gKernelDouble.initialises, 1);
        EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered(kKernelRendererClassName), kQ3True);
        EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered("NameAttribute"), kQ3True);
        EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered("TagAttribute"), kQ3True);
        TQ3ObjectClassNameString nickname{};
        ASSERT_EQ(Q3RendererClass_GetNickNameString(gKernelDouble.rendererType, nickname),
                  kQ3Success);
        EXPECT_STREQ(nickname, "Corvane Brisa for Emberline");
        EXPECT_FALSE(system.IsLowMemory());
        EXPECT_NE(system.GetViewMatrix(), nullptr);
    }
    EXPECT_EQ(gKernelDouble.unregisters, 1);
}

TEST_F(SystemTest, UnboundStartUpRegistersBothElementClassesAndInitialisesNoKernel) {
    // Passing false leaves the kernel renderer unavailable. The two element classes do not depend
    // on it and must be registered all the same, with their type numbers filled in.
    KernelRendererDouble::Bind(false);
    {
        TestSystem system;
        EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered("NameAttribute"), kQ3True);
        EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered("TagAttribute"), kQ3True);
        EXPECT_NE(name_attribute_type, 0u);
        EXPECT_NE(tag_attribute_type, 0u);
        EXPECT_EQ(gKernelDouble.initialises, 0);
        EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered(kKernelRendererClassName), kQ3False);
    }
}

TEST_F(SystemTest, AFailedUnregistrationStillClosesTheSystem) {
    KernelRendererDouble::Bind();
    {
        TestSystem system;
        // The name class goes early, so the system's own unregistration fails.
        ASSERT_EQ(UnregisterNameAttribute(), kQ3Success);
    }
    // The renderer's unregistration must still happen although that of the name class fails.
    // TearDown then checks that the library itself was closed too.
    EXPECT_EQ(gKernelDouble.unregisters, 1);
}

TEST_F(SystemTest, AFailedElementClassLeavesNothingRegisteredAndASecondStartUpWorks) {
    KernelRendererDouble::Bind();
    // The test opens the library itself because a class can't be registered before that.
    // Initialisation is counted, so this call needs the one Q3Exit further down.
    ASSERT_EQ(Q3Initialize(), kQ3Success);
    // A class already under the name makes the system's registration fail.
    ASSERT_TRUE(RegisterNameAttribute());
    // An object whose constructor throws never gets its destructor, so everything the start-up had
    // done by then must be undone on the way out of the constructor.
    EXPECT_EQ(ThrownCode([] { TestSystem system; }), kFailQ3Status);
    EXPECT_EQ(K3DSystem::GetInstance(), nullptr);
    EXPECT_EQ(gKernelDouble.registers, 1);
    EXPECT_EQ(gKernelDouble.unregisters, 1) << "the renderer registration is undone";
    EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered(kKernelRendererClassName), kQ3False);
    // This registration was made by the test, not by the failed system. That it can still be
    // removed here shows that the undoing left it in place.
    ASSERT_EQ(UnregisterNameAttribute(), kQ3Success);
    EXPECT_EQ(Q3Exit(), kQ3Success);
    // One exit balances the test's own initialisation. Had the failed start-up kept its own open,
    // the count would not have reached zero and the library would still be initialised.
    EXPECT_EQ(Q3IsInitialized(), kQ3False) << "the failed start-up closed what it opened";

    {
        TestSystem system;
        // The counter runs on through the test: one registration from the failed start-up and one
        // from this.
        EXPECT_EQ(gKernelDouble.registers, 2);
        EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered(kKernelRendererClassName), kQ3True);
    }
}

TEST_F(SystemTest, MemoryQueriesAndPlatformQueries) {
    TestSystem system;
    EXPECT_TRUE(K3DSystem::CheckMemory(1024000));
    EXPECT_TRUE(K3DSystem::CheckMemory(102400));
    // Raised first, so the cleared flag checked below can only come from RecoverMemory.
    system.SetLowMemory(true);
    EXPECT_TRUE(system.RecoverMemory(1024000));
    EXPECT_FALSE(system.IsLowMemory());
    EXPECT_TRUE(K3DSystem::IsPresent());
    EXPECT_EQ(K3DSystem::GetVersion(), 0x10500u);
}

// Separate from SystemTest because these tests need the library open while they run, which
// Q3FrameworkTest provides. The fitting functions are called on the class, so no K3DSystem is
// constructed.
class FittingTest : public Q3FrameworkTest {};

TEST_F(FittingTest, ASphereOfRadiusOneIsFittedFrom2Point4) {
    // A square area has an aspect ratio of 1, so the fitted angle is not altered by the shape of
    // the window.
    DAngleAspectCamera camera(DArea(0.0f, 0.0f, 100.0f, 100.0f));
    DBoundingSphere sphere;
    sphere.origin = {0.0f, 0.0f, 0.0f};
    sphere.radius = 1.0f;
    sphere.isEmpty = kQ3False;
    K3DSystem::FitCameraToSphere(camera, sphere);
    const TQ3CameraData& data = camera.GetData();
    EXPECT_FLOAT_EQ(data.placement.cameraLocation.x, 0.0f);
    EXPECT_FLOAT_EQ(data.placement.cameraLocation.y, 0.0f);
    // The radius is enlarged by a fifth, 1 x 1.2 = 1.2, and the camera stands twice that in front
    // of the centre: 2.4 along z.
    EXPECT_FLOAT_EQ(data.placement.cameraLocation.z, 2.4f);
    EXPECT_FLOAT_EQ(data.placement.pointOfInterest.z, 0.0f);
    EXPECT_FLOAT_EQ(data.placement.upVector.x, 0.0f);
    EXPECT_FLOAT_EQ(data.placement.upVector.y, 1.0f);
    EXPECT_FLOAT_EQ(data.placement.upVector.z, 0.0f);
    // Half the angle has the tangent 1.2 / 2.4 = 0.5, and 2 atan(0.5) is 0.9273 radians or 53.1301
    // degrees. The camera answers in degrees.
    EXPECT_NEAR(camera.GetFieldOfView(), 53.1301f, 1e-3f);
    EXPECT_FLOAT_EQ(data.range.hither, 0.001f);
    // Twice the camera's distance of 2.4, which puts the sphere's centre halfway to the far end.
    EXPECT_FLOAT_EQ(data.range.yon, 4.8f);
}

struct FarLights : KLightReach {
    // Answers 5 whatever centre it is asked about. That is more than the sphere's radius of 1, so
    // the lights decide the fit.
    float MaxLightDistance(const KVector3D&) override { return 5.0f; }
};

TEST_F(FittingTest, LightsFartherThanTheSphereWidenTheFit) {
    DAngleAspectCamera camera(DArea(0.0f, 0.0f, 200.0f, 100.0f));
    DBoundingSphere sphere;
    sphere.origin = {1.0f, 2.0f, 3.0f};
    sphere.radius = 1.0f;
    sphere.isEmpty = kQ3False;
    FarLights lights;
    K3DSystem::FitCameraToScene(camera, sphere, &lights);
    const TQ3CameraData& data = camera.GetData();
    // r = 5 x 1.2 = 6: the camera 12 in front of the centre, far end 18 + 12.
    EXPECT_FLOAT_EQ(data.placement.cameraLocation.z, 15.0f);
    EXPECT_FLOAT_EQ(data.range.yon, 30.0f);
    // 2 atan(0.5) widened by the aspect ratio 2, spanning the wider side.
    EXPECT_NEAR(camera.GetFieldOfView(), 53.1301f, 1e-3f);
}

TEST_F(FittingTest, TheMetafileReaderReadsNothingAndOwnsItsGroupUntilDetached) {
    {
        K3DMFReader reader;
        // A path that doesn't exist is reported through the result of 0 and through Found, not by
        // a throw.
        EXPECT_EQ(reader.Read("/no/such/file.3dmf"), 0);
        EXPECT_FALSE(reader.Found());
    }
    // Declared outside the reader's scope so that the group can be used after the reader is
    // destroyed. Detaching hands ownership to the caller, which is why the test deletes the group
    // itself; without the detach the reader would take it along.
    DDisplayGroup* group = nullptr;
    {
        K3DMFReader reader;
        group = reader.DetachGroup();
        ASSERT_NE(group, nullptr);
    }
    EXPECT_NE(group->GetQ3Object(), nullptr);
    delete group;
}

} // namespace
