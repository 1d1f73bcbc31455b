// The README's recipes for batches larger than one run: GNU parallel
// sending each file to a host that shares no folder with this one, N shards
// on one machine, and the example Kubernetes Indexed Job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "batch_tool/batch_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

bool found(const char* command) {
  return std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

// Stands in for ssh to any host: the command runs on this machine, in
// FAKE_REMOTE_HOME, which shares nothing with the folder of the run.
const std::string FAKE_SSH =
    "#!/bin/sh\n"
    "while [ $# -gt 0 ]; do\n"
    "  case \"$1\" in\n"
    "    -[oplFiEJLRDWwcmbeIQS]) shift 2 ;;\n"
    "    -*) shift ;;\n"
    "    *) break ;;\n"
    "  esac\n"
    "done\n"
    "shift\n"
    "[ \"$1\" = \"--\" ] && shift\n"
    "cd \"$FAKE_REMOTE_HOME\" || exit 255\n"
    "exec /bin/sh -c \"$*\"\n";

struct Sheets {
  BatchRun run;
  Files expected;  // out/NAME -> what keyswap writes for NAME
  explicit Sheets(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = "en/" + std::to_string(i % 3) + "/s" + std::to_string(i) + ".wsf";
      run.file(name, generated_worksheet(i % 2 == 0 ? VERSION_4 : VERSION_16, 20,
                                         static_cast<std::uint32_t>(i)));
      expected[name] = run.keyswap_output(name);
    }
  }
  // GNU parallel quotes the command it sends to a host for the shell named
  // by SHELL; where SHELL is unset (as under some CI runners) it quotes for
  // none, the transfers fail and it still exits 0. A login always sets it.
  int shell(const std::string& recipe) const {
    const std::string command = "cd '" + run.dir.root + "' && PATH='" +
                                std::string(KEYSWAP_BIN_DIR) +
                                "':\"$PATH\" && export SHELL=\"${SHELL:-/bin/sh}\" && " + recipe;
    return std::system(command.c_str());
  }
};

// Each job takes four files. With -S : GNU parallel runs every job here and
// leaves the transfer out; through a stand-in for ssh, the files go to a
// "host" of their own and the translations come back, and nothing stays
// there.
TEST(BatchRecipes, ParallelWithoutASharedFolderReturnsEveryTranslation) {
  if (!found("parallel"))
    GTEST_SKIP() << "GNU parallel is not installed (apt-get install parallel)";
  const std::string recipe =
      "find en -name '*.wsf' | parallel -N 4 %s --basefile en.dic --basefile de.dic --transfer "
      "--return out/{} --cleanup keyswap-batch -q -o out en.dic de.dic {} 2>err.txt";
  const auto with_hosts = [&](const std::string& hosts) {
    std::string command = recipe;
    command.replace(command.find("%s"), 2, hosts);
    return command;
  };
  {
    Sheets sheets(12);
    EXPECT_EQ(sheets.shell(with_hosts("-S :")), 0) << sheets.run.read("err.txt");
    EXPECT_EQ(sheets.run.files_below("out"), sheets.expected);
  }
  if (!found("rsync")) GTEST_SKIP() << "rsync is not installed (apt-get install rsync)";
  Sheets sheets(12);
  sheets.run.file("fake-ssh", FAKE_SSH);
  sheets.run.file("remote/.keep", "");
  const std::string remote = sheets.run.dir.path("remote");
  EXPECT_EQ(sheets.shell("chmod +x fake-ssh && export FAKE_REMOTE_HOME='" + remote + "' && " +
                         with_hosts("--ssh \"$PWD/fake-ssh\" -S 2/host1,2/host2")),
            0)
      << sheets.run.read("err.txt");
  EXPECT_EQ(sheets.run.read("err.txt").find("ignored"), std::string::npos)
      << sheets.run.read("err.txt");
  EXPECT_EQ(sheets.run.files_below("out"), sheets.expected);
  EXPECT_EQ(sheets.run.files_below("remote"), (Files{{".keep", ""}}));
}

TEST(BatchRecipes, ShardsOnOneMachineTranslateEveryFileOnce) {
  Sheets sheets(30);
  const int status = sheets.shell(
      "for k in 0 1 2 3; do keyswap-batch -q -o out --shard=$k/4 --report=r$k.tsv en.dic de.dic "
      "en & done; wait; cat r0.tsv r1.tsv r2.tsv r3.tsv | grep -c '\ttranslated\t' > count");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sheets.run.read("count"), "30\n");
  EXPECT_EQ(sheets.run.files_below("out"), sheets.expected);
}

TEST(BatchRecipes, TheKubernetesJobRunsOneShardPerIndex) {
  const std::string manifest =
      read_file(std::string(EXAMPLES_DIR) + "/kubernetes/keyswap-batch-job.yaml");
  for (const char* line : {"apiVersion: batch/v1", "kind: Job", "completionMode: Indexed"}) {
    EXPECT_NE(manifest.find(line), std::string::npos) << line;
  }
  std::smatch completions;
  ASSERT_TRUE(std::regex_search(manifest, completions, std::regex("\n  completions: (\\d+)\n")));
  EXPECT_NE(manifest.find("--shard=$JOB_COMPLETION_INDEX/" + completions[1].str() + "\n"),
            std::string::npos);
  EXPECT_NE(manifest.find("exec keyswap-batch "), std::string::npos);
  if (!found("python3") || std::system("python3 -c 'import yaml' 2>/dev/null") != 0) {
    GTEST_SKIP() << "python3 with yaml is not installed (apt-get install python3-yaml): the "
                    "manifest was checked as text only";
  }
  const std::string check =
      "python3 -c 'import sys, yaml\n"
      // The first value under `key` anywhere in the parsed manifest, so the
      // check holds however the job's fields are nested.
      "def find(node, key):\n"
      "    if isinstance(node, dict):\n"
      "        if key in node: return node[key]\n"
      "        node = list(node.values())\n"
      "    if isinstance(node, list):\n"
      "        for item in node:\n"
      "            got = find(item, key)\n"
      "            if got is not None: return got\n"
      "    return None\n"
      "job = yaml.safe_load(open(sys.argv[1]))\n"
      "assert find(job, \"completionMode\") == \"Indexed\"\n"
      "args = find(job, \"args\")[0]\n"
      "assert \"--shard=$JOB_COMPLETION_INDEX/%d \" % find(job, \"completions\") in args' '" +
      std::string(EXAMPLES_DIR) + "/kubernetes/keyswap-batch-job.yaml'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

}  // namespace
}  // namespace keyswap::testing
