// Base64 with the standard alphabet and '=' padding, for mail bodies, SMTP
// and HTTP authorization.
#pragma once

// Encodes length bytes into out; with lineLength > 0 lines end in CR LF once
// they reach lineLength characters, and each line starts with tabs TAB
// characters. Answers the characters written (terminator not counted), or -1
// when out is too small; out is terminated within capacity either way.
int Base64Encode(const void* source, int length, char* out, int capacity, int lineLength,
                 int tabs);

// A capacity that is always enough for Base64Encode with the same arguments.
int Base64SizeBound(int length, int lineLength, int tabs);

// Decodes text into bytes, passing over everything outside the alphabet;
// answers the bytes written, or -1 when out is too small. The output is
// binary and not terminated.
int Base64Decode(const char* text, void* out, int capacity);
