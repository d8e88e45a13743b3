// DRendererObject: one renderer of the 3D system, made from its class type,
// with the nickname it is listed under: the class's nickname, or its class
// name when it has none. The interactive renderer 'ctwn' is made with the
// double-buffer bypass on and the default preferences (vendor -1, engine 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/DObject.h"

inline constexpr TQ3ObjectType kInteractiveRendererType = kQ3RendererTypeInteractive;

class DRendererObject : public DSharable {
public:
    static constexpr std::size_t kNickNameSize = 1024;

    // Throws 'nilP' when no renderer of the type is made, 'q3Fl' when the
    // class name cannot be read for a class without a nickname.
    explicit DRendererObject(TQ3ObjectType type);
    ~DRendererObject() override;
    TQ3Object GetQ3Object() const override { return fRenderer; }

    TQ3ObjectType GetType() const { return fType; }
    void SetType(TQ3ObjectType type) { fType = type; }
    // Copies the whole nickname buffer (kNickNameSize bytes, zero-padded).
    void GetNickName(char* out) const;
    const char* GetNickName() const { return fNickName; }
    // Copies at most kNickNameSize bytes; the last byte is always 0.
    void SetNickName(const char* text);

    bool IsInteractive() const;
    bool HasModalConfigure() const;
    // 'q3Fl' when the dialog cannot be run; cancelled tells how it ended.
    void ModalConfigure(bool& cancelled, TQ3DialogAnchor anchor);
    // The statuses of the 3D system, not checked: the caller decides.
    TQ3Status GetConfigurationData(unsigned char* buffer, TQ3Uns32 size, TQ3Uns32* actualSize);
    TQ3Status SetConfigurationData(unsigned char* buffer, TQ3Uns32 size);

private:
    TQ3RendererObject fRenderer = nullptr;
    TQ3ObjectType fType = 0;
    char fNickName[kNickNameSize] = {};
};
