/* si_msgs.h - message numbers posted by the shading module (id 5).
 * Their texts are in data/messages/english/diagnos. */
#ifndef SI_MSGS_H
#define SI_MSGS_H

enum {
  SI_MSG_ADD_GLOBAL = 101,        /* none */
  SI_MSG_PROTO_CLASS = 226,       /* class */
  SI_MSG_NO_PROTO_CALLBACK = 227, /* none */
  SI_MSG_BAD_SLOT = 228,          /* slot */
  SI_MSG_NO_PROTO_GLOBAL = 229,   /* none */
  SI_MSG_NAMES_CLASS = 230,       /* class */
  SI_MSG_MAT_DESTROY_NULL = 237,  /* null */
  SI_MSG_MAT_SET_NULL = 238,      /* null */
  SI_MSG_MAT_GET_NULL = 239,      /* null */
  SI_MSG_MAT_SET_SHADER = 240,    /* shader, material */
  SI_MSG_MAT_GET_CLASS = 241,     /* class */
  SI_MSG_NO_PROTOTYPE = 242,      /* user name, class */
  SI_MSG_NO_MEMORY_SHADER = 243,  /* none */
  SI_MSG_DESTROY_NULL = 244,      /* null */
  SI_MSG_COPY_NULL = 246,         /* null */
  SI_MSG_NO_STRINGS = 247,        /* compiled name */
  SI_MSG_NO_MEMORY_STRINGS = 248, /* none */
  SI_MSG_STRINGS_TWICE = 249,     /* none */
  SI_MSG_NO_MEMORY_COPY = 250,    /* none */
  SI_MSG_RESET_NULL = 251,        /* null */
  SI_MSG_NO_MEMORY_PROTO = 252,   /* none */
  SI_MSG_ENQUIRE_NULL = 253,      /* null */
  SI_MSG_SET_ARG_NULL = 254,      /* null */
  SI_MSG_GET_ARG_NULL = 255,      /* null */
  SI_MSG_SET_ARG_NAME = 256,      /* name, user name */
  SI_MSG_GET_ARG_NAME = 257,      /* name, user name */
  SI_MSG_SET_ARG_TYPE = 258,      /* name, user name, tag given, tag expected */
  SI_MSG_SET_ARG_NAN = 676,       /* name, user name */
  SI_MSG_MAT_RESET_NULL = 299,    /* null */
  SI_MSG_MAT_AVERAGE_NULL = 300,  /* null */
  SI_MSG_BACKGROUND_CLASS = 360,  /* shader, class */
  SI_MSG_FOREGROUND_CLASS = 361,  /* shader, class */
  SI_MSG_UNKNOWN_GLOBAL = 453,    /* global name */
  SI_MSG_TEXTURE_NO_IMAGE = 516,  /* file name */
  SI_MSG_BUMP_NO_IMAGE = 530,     /* file name */
  SI_MSG_TEXTURE_BUILDING = 535,  /* none */
  SI_MSG_TEXTURE_BUILT = 536,     /* none */
  SI_MSG_TEXTURE_NO_MEMORY = 537, /* none */
  SI_MSG_TEXTURE_READING = 538,   /* file name */
  SI_MSG_TEXTURE_READ = 539,      /* file name */
  SI_MSG_BUMP_BUILDING = 576,     /* none */
  SI_MSG_BUMP_BUILT = 577,        /* none */
  SI_MSG_BUMP_NO_MEMORY = 578,    /* none */
  SI_MSG_BUMP_READING = 579,      /* file name */
  SI_MSG_BUMP_READ = 580,         /* file name */
  SI_MSG_SHADOW_BEGIN = 454,      /* the light's number in the light list */
  SI_MSG_SHADOW_END = 455,        /* the light's number in the light list */
  SI_MSG_SHADOW_NO_MEMORY = 456,  /* the light's number in the light list */
  SI_MSG_ENV_BUILDING = 532,      /* an environment cube is being built */
  SI_MSG_ENV_BUILT = 533,         /* the environment cube's build ended */
  SI_MSG_ENV_NO_MEMORY = 534,     /* no memory for the environment cube */
  SI_MSG_LIGHT_LISTED_TWICE = 670 /* light */
};

#endif
