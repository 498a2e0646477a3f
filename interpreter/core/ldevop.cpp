// The extra instructions 38..46: decode the operands, hand them to the host.
#include "ldevice.h"
#include "ldevvm.h"
#include "lstate.h"

namespace {

LdevValue view_of(const TValue* o) {
    LdevValue v;
    v.type = ttype(o);
    switch (v.type) {
        case LUA_TNUMBER:
            v.number = nvalue(o);
            break;
        case LUA_TBOOLEAN:
            v.boolean = bvalue(o) != 0;
            break;
        case LUA_TSTRING:
            v.bytes = svalue(o);
            v.length = tsvalue(o)->len;
            break;
        default:
            break;
    }
    return v;
}

// The loader's check leaves the operands of most extra instructions
// unchecked, so an operand beyond the function's registers or constants
// reads as nil instead of memory the function does not own.
LdevValue rk_operand(int x, StkId base, const Proto* p) {
    if (ISK(x)) return INDEXK(x) < p->sizek ? view_of(p->k + INDEXK(x)) : LdevValue{};
    return x < p->maxstacksize ? view_of(base + x) : LdevValue{};
}

}  // namespace

void luai_extraop(lua_State* L, Instruction i, StkId base, const LClosure* cl) {
    const LdevExtraOps* ops = G(L)->dev.extra_ops;
    static const LdevExtraOps none;
    if (!ops) ops = &none;
    const Proto* p = cl->p;
    const int b = GETARG_B(i);
    const int c = GETARG_C(i);
    void* user = ops->user;
    switch (GET_OPCODE(i)) {
        case OP_SHOW:
            if (ops->show) ops->show(L, user);
            break;
        case OP_PLANES:
            if (ops->planes) ops->planes(L, user, rk_operand(b, base, p));
            break;
        case OP_CLS:
            if (ops->cls) ops->cls(L, user, rk_operand(b, base, p));
            break;
        case OP_KEY: {  // A and B are registers the loader has checked
            bool down = ops->key ? ops->key(L, user, view_of(base + b)) : false;
            setbvalue(base + GETARG_A(i), down);
            break;
        }
        case OP_FLOOR: {  // a non-number operand reads as 0
            const TValue* rb = base + b;
            float x = ttisnumber(rb) ? nvalue(rb) : 0.0f;
            setnvalue(base + GETARG_A(i), math_floor(x));
            break;
        }
        case OP_SCROLLX:
            if (ops->scrollx) ops->scrollx(L, user, rk_operand(b, base, p), rk_operand(c, base, p));
            break;
        case OP_SCROLLY:
            if (ops->scrolly) ops->scrolly(L, user, rk_operand(b, base, p), rk_operand(c, base, p));
            break;
        case OP_SETX:
            if (ops->setx) ops->setx(L, user, rk_operand(b, base, p));
            break;
        case OP_BITMAP:
            if (ops->bitmap) ops->bitmap(L, user, rk_operand(b, base, p), rk_operand(c, base, p));
            break;
        default:
            break;
    }
}
