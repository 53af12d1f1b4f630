// Removed once the boundary lands.
