// The audio library the player drives by stream handles: decoding, network streaming and
// sound output. The operations, their arguments and their results follow the closed library's
// documented behaviour; see the notes on each call.
#pragma once

#include "platform/common/wintypes.h"

using QWORD = uint64_t;
using HSTREAM = DWORD;  // 0 is never a valid handle
using HCHANNEL = DWORD;

// BASS_ChannelSetAttribute
#define BASS_ATTRIB_VOL 2

// BASS_ChannelGetPosition / SetPosition / GetLength mode
#define BASS_POS_BYTE 0

// BASS_ChannelGetTags
#define BASS_TAG_ID3 0   // the 128-byte ID3v1 record at the end of a file
#define BASS_TAG_META 5  // the latest ICY metadata block, NUL-terminated text

// BASS_ChannelGetData: 1024 floats of FFT magnitudes over 2048 samples
#define BASS_DATA_FFT2048 0x80000003

// BASS_ChannelIsActive
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

// Download procedure of BASS_StreamCreateURL (the player passes none).
using DOWNLOADPROC = void (*)(const void* buffer, DWORD length, void* user);

// Opens the output (device -1: the default; 44100 Hz stereo). Falls back to a silent output
// that keeps real time when no device opens. A second call fails.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win, const void* clsid);

// A stream from a file (mem 0; a Windows-1251 name; offset and length 0 = the whole file).
// 0 for an unknown or broken file, or before BASS_Init.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);

// A stream from an http or https URL. Blocks until the format is known; 0 on failure.
HSTREAM BASS_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC proc,
                             void* user);

// Stops the stream; its handle is refused from then on.
BOOL BASS_StreamFree(HSTREAM handle);

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelPause(DWORD handle);  // FALSE when not playing
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);

// Positions and lengths are bytes of 16-bit PCM at the stream's own rate and channel count.
// GetPosition is what is being heard. Failures give (QWORD)-1.
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);      // -1 for a live stream
double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);  // negative on error

// The tag data, or NULL. The pointer stays valid at least until the next GetTags call.
const char* BASS_ChannelGetTags(DWORD handle, DWORD tags);

// BASS_DATA_FFT2048 only: fills 1024 floats and returns the bytes the FFT covers; -1 on error.
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);

DWORD BASS_ChannelIsActive(DWORD handle);
