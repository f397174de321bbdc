/*
 * Byte values of binary XML tokens and of substitution value types, as the fragment and template
 * code compares them.
 */
#pragma once
// Binary XML: the token bytes and the value types of substitutions.

#include <cstdint>

namespace korvane::formats::evtx {

namespace token {
inline constexpr std::uint8_t endOfFragment = 0x00;
// The low bits name the token and moreFlag (0x40) is ORed in where noted, so 0x41 is
// openStartElement with an attribute list.
inline constexpr std::uint8_t openStartElement = 0x01;  // | 0x40: an attribute list follows
inline constexpr std::uint8_t closeStartElement = 0x02;
inline constexpr std::uint8_t closeEmptyElement = 0x03;
inline constexpr std::uint8_t endElement = 0x04;
inline constexpr std::uint8_t value = 0x05;          // | 0x40: more content follows
inline constexpr std::uint8_t attribute = 0x06;      // | 0x40: another attribute follows
inline constexpr std::uint8_t cdataSection = 0x07;   // | 0x40
inline constexpr std::uint8_t charReference = 0x08;  // | 0x40
inline constexpr std::uint8_t entityReference = 0x09;  // | 0x40
inline constexpr std::uint8_t piTarget = 0x0A;
inline constexpr std::uint8_t piData = 0x0B;
inline constexpr std::uint8_t templateInstance = 0x0C;
// Normal and optional substitutions differ only in that an optional one may have no value;
// PlanMaker gates an element or attribute on an optional substitution so it can be left out.
inline constexpr std::uint8_t normalSubstitution = 0x0D;
inline constexpr std::uint8_t optionalSubstitution = 0x0E;
inline constexpr std::uint8_t fragmentHeader = 0x0F;
inline constexpr std::uint8_t moreFlag = 0x40;
}  // namespace token

namespace value_type {
// PlanMaker writes nothing for a fixed value of this type.
inline constexpr std::uint8_t null = 0x00;
inline constexpr std::uint8_t string = 0x01;      // UTF-16LE
inline constexpr std::uint8_t ansiString = 0x02;  // the ANSI code page
inline constexpr std::uint8_t int8 = 0x03;
inline constexpr std::uint8_t uint8 = 0x04;
inline constexpr std::uint8_t int16 = 0x05;
inline constexpr std::uint8_t uint16 = 0x06;
inline constexpr std::uint8_t int32 = 0x07;
inline constexpr std::uint8_t uint32 = 0x08;
inline constexpr std::uint8_t int64 = 0x09;
inline constexpr std::uint8_t uint64 = 0x0A;
inline constexpr std::uint8_t real32 = 0x0B;
inline constexpr std::uint8_t real64 = 0x0C;
inline constexpr std::uint8_t boolean = 0x0D;  // 32-bit
inline constexpr std::uint8_t binary = 0x0E;
inline constexpr std::uint8_t guid = 0x0F;
inline constexpr std::uint8_t sizeT = 0x10;
inline constexpr std::uint8_t fileTime = 0x11;
inline constexpr std::uint8_t systemTime = 0x12;
inline constexpr std::uint8_t sid = 0x13;
inline constexpr std::uint8_t hexInt32 = 0x14;
inline constexpr std::uint8_t hexInt64 = 0x15;
inline constexpr std::uint8_t evtHandle = 0x20;
// PlanMaker masks off arrayFlag before comparing, so a template with a fixed binXml value, single
// or array, is expanded token by token.
inline constexpr std::uint8_t binXml = 0x21;
inline constexpr std::uint8_t evtXml = 0x23;
// ORed onto a base type to mark an array of it, so 0x81 is an array of UTF-16LE strings.
inline constexpr std::uint8_t arrayFlag = 0x80;
}  // namespace value_type

}  // namespace korvane::formats::evtx
