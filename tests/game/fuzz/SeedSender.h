// The game channel's fuzz targets seed their corpus with the runs the packers send: each run sent through this
// sender becomes a file of the folder, a leading byte (the target's choice of direction or sender), then the run.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/GameMessageSender.h"

class cSeedSender : public cGameMessageSender {
 public:
  cSeedSender(const char* folder_, uint8_t clientByte_, uint8_t serverByte_)
      : folder(folder_), clientByte(clientByte_), serverByte(serverByte_) {
    SetGameMessageSender(this);
  }
  ~cSeedSender() override { SetGameMessageSender(nullptr); }
  void ClientSend(cNetworkSend*, sNetMessage* m) override { Keep(clientByte, m); }
  int ServerSend(cNetworkSend*, sNetMessage* m) override {
    Keep(serverByte, m);
    return 0;
  }
  void SendToDedicatedClient(cNetworkSend*, sNetMessage* m) override { Keep(serverByte, m); }

  // Any box (a packed record, a hand-made run) as a seed of the same form.
  void Keep(uint8_t first, const cNetBuffer& b) {
    const std::string name = folder + "/golden" + std::to_string(count++);
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
      std::fputc(first, f);
      std::fwrite(b.GetBuffer(), 1, size_t(b.GetSize()), f);
      std::fclose(f);
    }
  }

 private:
  void Keep(uint8_t first, sNetMessage* m) {
    Keep(first, m->buffer);
    m->buffer.Clean();
  }
  std::string folder;
  uint8_t clientByte, serverByte;
  int count = 0;
};
