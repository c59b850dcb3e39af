// A throwaway PostgreSQL server for a benchmark run (scripts/pg-throwaway:
// initdb as the user postgres, a Unix socket in its own folder, removed
// when this process ends however it ends).
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/paths/Paths.h"

namespace vybench {

// Starts the server and names it as data source PG (login postgres) in the
// configuration folder; returns its folder, empty when it did not start.
inline std::string StartThrowawayServer() {
  const std::string cmd = "bash " VY_SOURCE_DIR "/scripts/pg-throwaway start " + std::to_string(getpid()) + " 5433";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char buf[512];
  std::string dir;
  while (fgets(buf, sizeof buf, p)) dir += buf;
  if (pclose(p) != 0) return "";
  while (!dir.empty() && (dir.back() == '\n' || dir.back() == ' ')) dir.pop_back();
  vy::MakeDirs(vy::ConfigDir());
  std::ofstream(vy::ConfigDir() + "/datasources", std::ios::app)
      << "PG=postgresql:///?host=" << dir << "&port=5433&user=postgres\n";
  return dir;
}

// Stops the server and removes its folder; false when that failed.
inline bool StopThrowawayServer(const std::string& dir) {
  return std::system(("bash " VY_SOURCE_DIR "/scripts/pg-throwaway stop '" + dir + "'").c_str()) == 0;
}

}  // namespace vybench
