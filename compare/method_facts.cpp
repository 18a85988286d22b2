/*
 * Builds a method's display texts from the kMethods table, so a name or prefix changed there shows
 * up in both.
 */
#include "compare/method_facts.h"

namespace velmora::compare {

std::string MethodSubtitle(Method method) {
  const MethodFacts& facts = FactsOf(method);
  return std::string(facts.does) + " \u00b7 " + facts.filePrefix;
}

std::string NameWithFilePrefix(Method method) {
  const MethodFacts& facts = FactsOf(method);
  return std::string(facts.name) + " (" + facts.filePrefix + ")";
}

}  // namespace velmora::compare
