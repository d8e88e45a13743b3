// The main view in a headless scene view of the stand-ins, made as the main
// window makes it: constructed, then its text created, here "Quintara 3D" in
// DejaVu Sans.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/scene/VKestrelView.h"
#include "filter/framework/ScopedSceneView.h"
#include "framework/KList.h"
#include "model/fonts/FontList.h"

inline const char* kText = "Quintara 3D";

class KestrelView : public SceneViewTest {
protected:
    void SetUp() override {
        std::uint32_t current = 0;
        BuildFontList(&current);
        ASSERT_TRUE(SelectFontNamed("DejaVu Sans"));
        ASSERT_STREQ(GetCurrentFontEntry()->name, "DejaVu Sans");
        SceneViewTest::SetUp();
    }
    void TearDown() override {
        SceneViewTest::TearDown();
        FreeFontList();
    }
    std::unique_ptr<VC3DView> MakeView(HWND window) override {
        auto view = std::make_unique<VKestrelView>(window);
        view->CreateText(kText);
        return view;
    }
    // The position of the font of that name in the font list, 0 when none.
    static std::uint32_t FontPositionNamed(const char* name) {
        KList* list = GetFontList();
        for (std::uint32_t p = 1; list != nullptr && p <= list->GetCount(); ++p)
            if (std::strcmp(static_cast<FontListEntry*>(list->GetAt(p))->name, name) == 0) return p;
        return 0;
    }
    // Selects the font of that name; false when the font list has none.
    static bool SelectFontNamed(const char* name) {
        const std::uint32_t position = FontPositionNamed(name);
        if (position != 0) SelectFont(position);
        return position != 0;
    }
    VKestrelView& kestrel() { return static_cast<VKestrelView&>(view()); }
};
