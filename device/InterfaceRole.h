#pragma once

// How a device relates to another one; stored as a 4-byte integer.
enum InterfaceRole : int { parentRole = 0, childRole = 1, siblingRole = 2 };
