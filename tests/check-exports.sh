#!/usr/bin/env bash
# The component must export its ten entry points and four globals, and nothing else of its own.
set -euo pipefail
expected="CreateTestComponentFailureLogFile ExecuteXMLCommand FreeLastExecuteXMLCommandResult FreeLastSetCallbackResult Initialize InitializeTCTranslator IsInitialized SetCallback SetDataRepositoryProvider Uninitialize executeXMLCommandResultStack pTestComponent setCallbackResultStack vok_version"
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | grep -v '^_\(init\|fini\|edata\|end\|_bss_start\)$' | grep -v '^__bss_start$' | sort | tr '\n' ' ' | sed 's/ $//')
if [[ $actual != "$expected" ]]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi
echo "exports ok"
