/*
 * Hashes a stream through one OpenSSL context held for the object's lifetime: construct, update
 * repeatedly, finish once.
 */
#include "digest.h"

#include <openssl/evp.h>

#include <new>

Digest::Digest(DigestKind kind) : ctx_(EVP_MD_CTX_new()) {
  // Both fail only when memory runs out.
  if (!ctx_ || !EVP_DigestInit_ex(ctx_, kind == DigestKind::kMd5 ? EVP_md5() : EVP_sha1(), nullptr)) {
    // No destructor runs after a throwing constructor, so the context is freed here; freeing null
    // does nothing.
    EVP_MD_CTX_free(ctx_);
    throw std::bad_alloc();
  }
}

Digest::~Digest() { EVP_MD_CTX_free(ctx_); }

void Digest::update(const uint8_t* data, size_t length) { EVP_DigestUpdate(ctx_, data, length); }

void Digest::finish(uint8_t* out) { EVP_DigestFinal_ex(ctx_, out, nullptr); }
