#pragma once
// The address libcurl is given. A "file:///" address names a Windows path of
// the machine; libcurl must see the host path instead.

#include <string>

// `url` unchanged unless it is a "file:///" address (ANSI code page); then
// "file://" and the escaped host path. A path the machine cannot map stays as
// it is, so the transfer fails to open it.
std::string TransferUrl(const std::string& url);
