// The image files the client reads its textures from: TXB (our own packed form), TGA, PCX and
// BMP. Each reader checks the file's header against the file and the destination, then writes
// the picture, upright, into a locked texture level in one of the texture formats.
#pragma once

#include "platform/win.h"

// Destination formats by their Direct3D format numbers.
constexpr DWORD kImageA8R8G8B8 = 21;
constexpr DWORD kImageX8R8G8B8 = 22;
constexpr DWORD kImageR5G6B5 = 23;
constexpr DWORD kImageX1R5G5B5 = 24;
constexpr DWORD kImageA1R5G5B5 = 25;
constexpr DWORD kImageA4R4G4B4 = 26;

// The work blocks the TXB and PCX readers unpack through, and the most of a file they read.
constexpr DWORD kImageBufferBytes = 5242880;
constexpr DWORD kPcxFileMaxBytes = 1440000;
constexpr DWORD kTgaHeaderBytes = 18;
constexpr DWORD kTxbHeaderBytes = 20; // what TxbReadHeader reads of the file
constexpr DWORD kTxbDataOffset = 32;
constexpr DWORD kTxbPaletteBytes = 1024;
constexpr DWORD kPcxHeaderBytes = 128;

// The first 20 bytes of a TXB file, the rest of the record zero.
struct TxbHeader {
    BYTE m_byMagic[4]; // "TXB "
    WORD m_wWidth;
    WORD m_wHeight;
    BYTE m_byType; // 1 palette and 8-bit indices, 2 16-bit pixels, 3 32-bit pixels
    BYTE m_byRest[23];
};
static_assert(sizeof(TxbHeader) == 32, "TXB header record");

// The 18-byte TGA header, field by field (the file's layout is unaligned, so it is parsed).
struct TgaHeader {
    BYTE m_byIdLength;
    BYTE m_byColorMapType;
    BYTE m_byImageType; // 0 no image, 1 colour-mapped, 2 true colour
    WORD m_wFirstEntry;
    WORD m_wMapLength;
    BYTE m_byEntrySize;
    WORD m_wXOrigin;
    WORD m_wYOrigin;
    WORD m_wWidth;
    WORD m_wHeight;
    BYTE m_byDepth;
    BYTE m_byDescriptor;
};

// A locked texture level: where its rows start, the bytes from one row to the next and its
// size in pixels. No reader writes outside width x height pixels of it.
struct ImageSurface {
    void* m_pBits;
    int m_iPitch;
    UINT m_uWidth;
    UINT m_uHeight;
};

// Bytes per pixel of a destination format, 0 for a format no reader writes.
UINT ImageFormatBytes(DWORD format);

// ---- Headers -----------------------------------------------------------------------------
// 1 with the record filled; 0 with it zeroed when the file cannot be opened or is shorter
// than the header. The fields are not checked: the surface routines do that.
DWORD TxbReadHeader(const char* path, TxbHeader* header);
DWORD TgaReadHeader(const char* path, TgaHeader* header);
// Width and height from x min..x max and y min..y max; 0 on a missing or short file, or a
// size that is not above 0.
DWORD PcxReadHeader(const char* path, UINT* width, UINT* height);
// Width and height of a BMP; 0 on a missing file or a header this reader does not take.
DWORD BmpReadHeader(const char* path, UINT* width, UINT* height, DWORD* hasAlpha);

// ---- Whole images into a surface -----------------------------------------------------------
// Every routine returns 1 once the picture is written and 0 when the file is missing, its
// header does not match the file, the picture is empty or larger than the surface, or the
// type, depth and format are a combination it does not convert; a 0 writes nothing to the
// surface. Width and height are set from the header as soon as it has been read.

// fileBuffer and pixelBuffer are kImageBufferBytes blocks of the caller's. zlib failures write
// their line to the error log.
DWORD TxbLoadToSurface(const char* path, const ImageSurface& surface, DWORD format, UINT* width,
                       UINT* height, BYTE* fileBuffer, BYTE* pixelBuffer);
// Takes its own block for the file.
DWORD TgaLoadToSurface(const char* path, const ImageSurface& surface, DWORD format, UINT* width,
                       UINT* height);
// 24-bit run-length PCX, top row first; fileBuffer and pixelBuffer as for TXB.
DWORD PcxLoadToSurface(const char* path, const ImageSurface& surface, DWORD format, UINT* width,
                       UINT* height, BYTE* fileBuffer, BYTE* pixelBuffer);
// Uncompressed or bit-field BMP of 1, 4, 8, 16, 24 or 32 bits; takes its own block.
DWORD BmpLoadToSurface(const char* path, const ImageSurface& surface, DWORD format, UINT* width,
                       UINT* height);

// The same from bytes already in memory (the file routines read the file and call these).
DWORD TxbDecode(const BYTE* file, size_t size, const ImageSurface& surface, DWORD format,
                UINT* width, UINT* height, BYTE* pixelBuffer);
DWORD TgaDecode(const BYTE* file, size_t size, const ImageSurface& surface, DWORD format,
                UINT* width, UINT* height);
DWORD PcxDecode(const BYTE* file, size_t size, const ImageSurface& surface, DWORD format,
                UINT* width, UINT* height, BYTE* pixelBuffer);
DWORD BmpDecode(const BYTE* file, size_t size, const ImageSurface& surface, DWORD format,
                UINT* width, UINT* height);

// Reads at most maxBytes of the file into buffer; the byte count, or -1 when it cannot be
// opened.
long ImageFileRead(const char* path, BYTE* buffer, size_t maxBytes);
// Reads at most maxBytes of the file into a block of its own (GlobalAlloc, freed with
// GlobalFree by the caller); null when the file cannot be opened or the block not had.
BYTE* ImageFileLoad(const char* path, size_t maxBytes, size_t* size);
