#pragma once

// A place on earth, in degrees.
struct Coordinate
{
    double latitude = 0;
    double longitude = 0;
};
