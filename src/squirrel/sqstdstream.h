// Standard library internals: the byte stream behind file and blob objects and its shared script methods.
#pragma once
#include "squirrel.h"
#include "sqstdio.h"
#include "sqstdreg.h"

#define SQSTD_FILE_TYPE_TAG (SQSTD_STREAM_TYPE_TAG | 0x00000001)
#define SQSTD_BLOB_TYPE_TAG (SQSTD_STREAM_TYPE_TAG | 0x00000002)

enum SQStreamOrigin { SQ_SEEK_BEGIN, SQ_SEEK_CUR, SQ_SEEK_END };

struct SQStream {
    virtual ~SQStream() = default;
    virtual SQInteger Read(void *buffer, SQInteger size) = 0;
    virtual SQInteger Write(const void *buffer, SQInteger size) = 0;
    virtual bool Flush() = 0;
    virtual SQInteger Tell() = 0;
    virtual SQInteger Len() = 0;
    // False when the position would leave the stream (or the OS refuses).
    virtual bool Seek(SQInteger offset, SQStreamOrigin origin) = 0;
    virtual bool IsValid() = 0;
    virtual bool EOS() = 0;
};

// Pushes the stream base class (scripts see it as `stream`), creating it in the registry if needed.
SQRESULT sqstd_pushstreamclass(HSQUIRRELVM v);

// Creates a class deriving from the stream base class, tags it, adds `methods` and pushes it.
SQRESULT sqstd_newstreamclass(HSQUIRRELVM v, SQUserPointer typetag, const SQRegFunction *methods);

// Creates the blob class in the registry if needed; used by the io library for readblob.
SQRESULT sqstd_pushblobclass(HSQUIRRELVM v);
