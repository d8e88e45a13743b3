// The host's property and channel-port suites and its descriptor
// parameters: their tests, warnings and calls, in the manner of the buffer,
// resource and handle suites of HostServices.h.
//
// The property suite passes at version 1 with both of its routines set (its
// routine count is not consulted); the channel-port suite at version 1 with
// more than two routines, all three set. Descriptor parameters pass at
// version 0 when they carry a reading suite with at least 18 routines and a
// writing suite with at least 16, each at version 0 or later and with
// every one of those routines set. A failed test answers the call's
// failure value: -1 for a result code, null for a reader or writer.
#pragma once

#include "host/filter_record.h"
#include "win32/win_base.h"

#include <cstdint>

bool TestPropertyProcs(const PropertyProcs* procs, bool* newer = nullptr);
bool TestChannelPortProcs(const ChannelPortProcs* procs, bool* newer = nullptr);
bool TestDescriptorParameters(const PIDescriptorParameters* parameters, bool* newer = nullptr);
// The test, then on failure the warning with "3.0" as ^0 (16993 when the
// host's suite is newer, else 16992).
bool WarnPropertyProcs(const PropertyProcs* procs, HINSTANCE instance);
bool WarnChannelPortProcs(const ChannelPortProcs* procs, HINSTANCE instance);
bool WarnDescriptorParameters(const PIDescriptorParameters* parameters, HINSTANCE instance);

OSErr PropertyGet(const PropertyProcs* procs, std::uint32_t signature, std::uint32_t key,
                  std::int32_t index, std::intptr_t* simple, HostHandle* complex);
OSErr PropertySet(const PropertyProcs* procs, std::uint32_t signature, std::uint32_t key,
                  std::int32_t index, std::intptr_t simple, HostHandle complex);

OSErr ChannelReadPixels(const ChannelPortProcs* procs, ChannelReadPort port,
                        const PSScaling* scaling, const VRect* writeRect,
                        const PixelMemoryDesc* destination, VRect* wroteRect);
OSErr ChannelWriteBasePixels(const ChannelPortProcs* procs, ChannelWritePort port,
                             const VRect* writeRect, const PixelMemoryDesc* source);
OSErr ChannelReadPortForWritePort(const ChannelPortProcs* procs, ChannelReadPort* readPort,
                                  ChannelWritePort writePort);

// A reader of the descriptor the parameters hold, for the keys listed
// (ended by 0); null without one.
PIReadDescriptor OpenReadDescriptor(const PIDescriptorParameters* parameters,
                                    const DescriptorKeyID* keys);
// Closes the reader through the suite's close routine (a null reader is not
// passed on), disposes of the descriptor the parameters held through the
// handle suite (when it passes its test) and clears it. Answers the close
// routine's result.
OSErr CloseReadDescriptor(PIDescriptorParameters* parameters, const HandleProcs* handles,
                          PIReadDescriptor reader);
PIWriteDescriptor OpenWriteDescriptor(const PIDescriptorParameters* parameters);
// Closes the writer through the suite's close routine, disposes of the
// descriptor the parameters held as above and puts the descriptor just
// written in its place (none when the routine gave none), for the host to
// record. Answers the close routine's result.
OSErr CloseWriteDescriptor(PIDescriptorParameters* parameters, const HandleProcs* handles,
                           PIWriteDescriptor writer);
