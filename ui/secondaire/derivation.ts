// PBKDF2-HMAC-SHA-256 in plain JavaScript, for browsers that offer no Web Crypto: a phone opening the
// PC over the home Wi-Fi is not a secure context. Same bytes as Web Crypto and the core's OpenSSL.
import { hmac } from '@noble/hashes/hmac.js';
import { pbkdf2, pbkdf2Async } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';

/** 32 bytes, in one go: for a worker, where blocking costs the page nothing. */
export const deriver = (secret: Uint8Array, sel: Uint8Array, iterations: number): Uint8Array =>
  pbkdf2(sha256, secret, sel, { c: iterations, dkLen: 32 });

/** 32 bytes, yielding to the page every few milliseconds: for the page itself when no worker starts. */
export const deriverSansBloquer = (secret: Uint8Array, sel: Uint8Array, iterations: number): Promise<Uint8Array> =>
  pbkdf2Async(sha256, secret, sel, { c: iterations, dkLen: 32 });

/** HMAC-SHA-256 of the message under the key: one short computation, the page can do it itself. */
export const hmacSha256 = (cle: Uint8Array, message: Uint8Array): Uint8Array => hmac(sha256, cle, message);
