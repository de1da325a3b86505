// A vehicle's seats by index, as the seat table, the seat messages and the seat keys count them; a vehicle's seat
// masks (available, occupied, protected) hold one bit per seat.
#pragma once

enum car_passanger {
  CAR_DRIVER = 0,
  CAR_GUNNER = 1,
  CAR_PASSANGER1 = 2,
  CAR_PASSANGER2 = 3,
  CAR_PASSANGER3 = 4,
  CAR_PASSANGER4 = 5,
  CAR_PASSANGER5 = 6,
  CAR_PASSANGER6 = 7,
  CAR_SEATS = 8
};

constexpr int CarSeatBit(int seat) { return 1 << seat; }
