#pragma once

// The test key pair (Ed25519, hex) that tarvelio-serwer signs published updates with. Its
// public half is the build's default update key, as the local server is the default host. A
// real release is signed with a key kept off this repository and built with its public half.
namespace market {

inline constexpr char TestUpdateSecretKey[] =
    "f2fd9bec615a4e0c2ba717f80a02f500952a5af97630244b57dfecf9d4a9bb43"
    "df8bc81349fc084abc7963d38d330ce53ddccfcdd828b0df9f35615849d46ff9";
inline constexpr char TestUpdatePublicKey[] =
    "df8bc81349fc084abc7963d38d330ce53ddccfcdd828b0df9f35615849d46ff9";

} // namespace market
