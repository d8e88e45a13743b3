/* ci_tree.cpp - the interpreter's name trees and the records they own.
 *
 * Unbalanced binary trees ordered by a byte-wise name comparison; a tree's
 * name chooses how its payloads are destroyed. */
#include <string.h>

#include "ci_interp.h"
#include "ci_lend.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"

// Keeps records under names in binary trees and gives their memory back. Insertion and lookup walk
// by the same strcmp order, so a node is found only where that order puts it. A new node has a
// null payload for the caller to fill. Nodes come from a free list in ci_state and their names
// from mm_alloc, and each goes back the way it came, so ci_state must outlive the trees.
CiState *ci_state = nullptr;

char *ci_strdup(CtString text) {
  if (!text) return nullptr;
  size_t n = strlen(text) + 1;
  char *copy = (char *)mm_alloc(n);
  if (copy) memcpy(copy, text, n);
  return copy;
}

void ci_diag(CtNat32 number) {
  ss_diag_begin(CV_STATUS_FAILED, (CtInt32)number, CV_MODULE_INTERP);
  ss_diag_post();
}

void ci_diag_string(CtNat32 number, CtString text) {
  ss_diag_begin(CV_STATUS_FAILED, (CtInt32)number, CV_MODULE_INTERP);
  ss_diag_arg_string(text ? text : "");
  ss_diag_post();
}

// Answers null for a null name, a name already present or an exhausted free list; a caller that
// must tell these apart searches first.
CiTreeNode *ci_tree_insert(CiTreeNode **tree, CtString name) {
  if (!name) return nullptr;
  // Holds the address of the pointer to fill, so an empty tree needs no case of its own: adding
  // "a" under a lone root "b" ends with link at the root's left.
  CiTreeNode **link = tree;
  while (*link) {
    int order = strcmp(name, (*link)->name);
    if (order == 0) return nullptr;
    link = order < 0 ? &(*link)->left : &(*link)->right;
  }
  CiTreeNode *node = (CiTreeNode *)CvFreeListAllocate(ci_state->nodes);
  if (!node) return nullptr;
  node->name = ci_strdup(name);
  node->payload = nullptr;
  node->left = node->right = nullptr;
  *link = node;
  return node;
}

CiTreeNode *ci_tree_find(CiTreeNode *tree, CtString name) {
  if (!name) return nullptr;
  while (tree) {
    int order = strcmp(name, tree->name);
    if (order == 0) return tree;
    tree = order < 0 ? tree->left : tree->right;
  }
  return nullptr;
}

void ci_destroy_desc(CiTypeDesc *desc) {
  if (!desc) return;
  mm_free(desc->text);
  CvFreeListDeallocate(ci_state->descs, desc);
}

/* The storage and record go back unless a data object still points into
 * them (ci_lend.h). */
void ci_destroy_variable(CiVariable *v) {
  if (!v) return;
  // Matters only when the variable owns storage, and is worked out while the record is still held.
  const size_t bytes = (size_t)v->value.value.array.count * ci_type_size(v->type->code);
  ci_destroy_desc(v->desc);
  v->desc = nullptr;
  if (v->storage) ci_lend_release_storage(v->storage, bytes);
  v->storage = nullptr;
  mm_free(v->name);
  v->name = nullptr;
  ci_lend_release_record(v);
}

static void ci_destroy_function(CiFunction *f) {
  ci_destroy_desc(f->return_desc);
  mm_free(f->name);
  for (CiArg *a = f->args, *next; a; a = next) {
    // Read before the argument goes back to its list, as its link must not be used afterwards.
    next = a->next;
    ci_destroy_desc(a->desc);
    CvFreeListDeallocate(ci_state->args, a);
  }
  CvFreeListDeallocate(ci_state->functions, f);
}

static void ci_destroy_payload(void *payload, char kind) {
  if (!payload) return;
  switch (kind) {
  case 'v': ci_destroy_variable((CiVariable *)payload); break;
  case 'f': ci_destroy_function((CiFunction *)payload); break;
  case 't': {
    CiType *t = (CiType *)payload;
    ci_destroy_desc(t->desc);
    mm_free(t->name);
    CvFreeListDeallocate(ci_state->types, t);
    break;
  }
  case 'a': {
    CiAlias *a = (CiAlias *)payload;
    mm_free(a->target);
    mm_free(a->text);
    CvFreeListDeallocate(ci_state->aliases, a);
    break;
  }
  case 'c': {
    CiConstant *c = (CiConstant *)payload;
    mm_free(c->name);
    CvFreeListDeallocate(ci_state->constants, c);
    break;
  }
  default: break;
  }
}

// Frees both subtrees before the node that links them. The first letter of tree_name picks the
// payload's routine; a null payload is passed over. The caller's root pointer is not cleared and
// must not be used again.
void ci_tree_destroy(CiTreeNode *tree, CtString tree_name) {
  if (!tree) return;
  ci_tree_destroy(tree->left, tree_name);
  ci_tree_destroy(tree->right, tree_name);
  ci_destroy_payload(tree->payload, tree_name[0]);
  mm_free(tree->name);
  CvFreeListDeallocate(ci_state->nodes, tree);
}
