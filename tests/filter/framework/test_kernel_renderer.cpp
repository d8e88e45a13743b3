// The kernel renderer library bound by its path: the 3D system registers its
// renderer and the renderer list recognises it by its nickname alone.
#include <gtest/gtest.h>

#include "framework/DRendererObject.h"
#include "framework/K3DSystem.h"
#include "framework/K3DViewMatrix.h"
#include "framework/KernelRendererBinding.h"
#include "framework/QRendererList.h"
#include "qd3d.h"
#include "win32/win_modules.h"

namespace {

// A minimal K3DSystem for the test: it answers with its own view matrix and has no picker, so code
// that asks for the picker gets null.
class TestSystem : public K3DSystem {
public:
    K3DPicker* GetPicker() override { return nullptr; }
    K3DViewMatrix* GetViewMatrix() override { return &fMatrix; }

private:
    K3DViewMatrix fMatrix;
};

using GetAlpha = TQ3Boolean (*)(TQ3RendererObject);

// A bare file name is refused as well as a missing file and a null path. None of the refusals may
// leave entries behind.
TEST(KernelRendererBinding, OnlyACompleteLibraryByAnAbsolutePathIsBound) {
    EXPECT_FALSE(BindKernelRendererLibrary("/no/such/libCorvaneBrisa.so"));
    EXPECT_FALSE(BindKernelRendererLibrary("libCorvaneBrisa.so"));
    EXPECT_FALSE(BindKernelRendererLibrary(nullptr));
    EXPECT_EQ(GetKernelRendererEntries().registerClass, nullptr) << "nothing bound";
}

TEST(KernelRendererBinding, TheBoundRendererIsListedAndLetsTransparencyReachAlpha) {
    // Binding comes first, because the system registers the renderer when it is set up. The inner
    // block then ends the list and the system before the check that the 3D library has been shut
    // down.
    ASSERT_TRUE(BindKernelRendererLibrary(CV_KERNEL_RENDERER_LIBRARY));
    {
        TestSystem system;
        QRendererList list;
        TQ3ObjectType kernel = 0;
        ASSERT_TRUE(list.FindTypeByName(kKernelRendererNickname, kernel));
        TQ3ObjectClassNameString name{};
        ASSERT_EQ(Q3ObjectHierarchy_GetStringFromType(kernel, name), kQ3Success);
        EXPECT_STREQ(name, kKernelRendererClassName);

        HMODULE library = LoadLibraryA(CV_KERNEL_RENDERER_LIBRARY);
        ASSERT_NE(library, nullptr);
        // The cast goes through a plain function type. Nothing checks the signature, so GetAlpha
        // must match the exported function.
        auto getAlpha = reinterpret_cast<GetAlpha>(reinterpret_cast<void (*)()>(
            GetProcAddress(library, "Q3Corvane_BR_GetTransparencyAffectsAlpha")));
        ASSERT_NE(getAlpha, nullptr);
        EXPECT_EQ(getAlpha(list.Find(kernel)->GetQ3Object()), kQ3True);
        FreeLibrary(library);
    }
    EXPECT_EQ(Q3IsInitialized(), kQ3False);
    // Binds empty entries again, so that no later test in this process finds the renderer bound.
    BindKernelRenderer(KernelRendererEntries{});
}

} // namespace
