#pragma once
// The loader stub's code, 16-bit x86, as it lies in the file after the stub header
// (load-module offset 0x36 onwards; the offsets below are the stub segment's). On the
// device DOS enters it at 0x36 with DS = ES = the program segment prefix; it saves the
// vectors of the two service interrupts in its own memory, points them at its two
// handlers and jumps to the code entry of the header (segment word at 0x0C, offset word
// at 0x0E, so the jump pushes both and returns far). The handlers:
//
//   segment load (INT 0x90, code byte c): the word segment_table[c & 0x1F] goes into
//   the register that bits 5-7 of c choose (AX BX CX DX SI DI BP); 7, a memory operand
//   followed by an address form, is left out: no register changes and the caller
//   resumes after c. c is kept at 0x114. IRET gives the caller back its flags.
//
//   segment push (INT 0x91, code byte c): the return frame moves one word down and
//   segment_table[c & 0x1F] takes the word it freed, so after IRET the caller finds it
//   on top of its stack, SP two lower and its flags as they were.
//
// The machine runs these steps natively (rxe_stub.h, segment_services.h), keeping the
// same cells; these bytes are what a device runs.

#include <array>
#include <cstdint>

namespace interpreter {

// clang-format off
inline constexpr std::array<uint8_t, 0xDF> RXE_STUB_CODE = {
    // stub entry: keep AX BX DS ES; DS := the stub's segment
    0x50,                           // 0036  push ax
    0x53,                           // 0037  push bx
    0x1E,                           // 0038  push ds
    0x06,                           // 0039  push es
    0x0E,                           // 003A  push cs
    0x1F,                           // 003B  pop ds
    0xA0, 0x0A, 0x00,               // 003C  mov al,ds:0xa
    0xBA, 0x73, 0x00,               // 003F  mov dx,0x73
    0xBF, 0x0C, 0x01,               // 0042  mov di,0x10c
    0xE8, 0x1D, 0x00,               // 0045  call 0x65
    0xA0, 0x0A, 0x00,               // 0048  mov al,ds:0xa
    0xFE, 0xC0,                     // 004B  inc al
    0xBA, 0xC4, 0x00,               // 004D  mov dx,0xc4
    0xBF, 0x10, 0x01,               // 0050  mov di,0x110
    0xE8, 0x0F, 0x00,               // 0053  call 0x65
    0x07,                           // 0056  pop es
    0x1F,                           // 0057  pop ds
    0x5B,                           // 0058  pop bx
    0x58,                           // 0059  pop ax
    0x2E, 0xFF, 0x36, 0x0C, 0x00,   // 005A  push WORD PTR cs:0xc
    0x2E, 0xFF, 0x36, 0x0E, 0x00,   // 005F  push WORD PTR cs:0xe
    0xCB,                           // 0064  retf  (to 0x4063:0016)
    // hook: vector AL into the cell at DI, then vector AL := DS:DX
    0xB4, 0x35,                     // 0065  mov ah,0x35
    0xCD, 0x21,                     // 0067  int 0x21
    0x89, 0x1D,                     // 0069  mov WORD PTR [di],bx
    0x8C, 0x45, 0x02,               // 006B  mov WORD PTR [di+0x2],es
    0xB4, 0x25,                     // 006E  mov ah,0x25
    0xCD, 0x21,                     // 0070  int 0x21
    0xC3,                           // 0072  ret
    // segment load: c at the caller's CS:IP, skip it, value into SI
    0x55,                           // 0073  push bp
    0x89, 0xE5,                     // 0074  mov bp,sp
    0x1E,                           // 0076  push ds
    0x56,                           // 0077  push si
    0x53,                           // 0078  push bx
    0xC5, 0x76, 0x02,               // 0079  lds si,DWORD PTR [bp+0x2]
    0x8A, 0x1C,                     // 007C  mov bl,BYTE PTR [si]
    0xFF, 0x46, 0x02,               // 007E  inc WORD PTR [bp+0x2]
    0x0E,                           // 0081  push cs
    0x1F,                           // 0082  pop ds
    0x88, 0x1E, 0x14, 0x01,         // 0083  mov BYTE PTR ds:0x114,bl
    0xB7, 0x00,                     // 0087  mov bh,0x0
    0x89, 0xDE,                     // 0089  mov si,bx
    0x83, 0xE6, 0x1F,               // 008B  and si,0x1f
    0xD1, 0xE6,                     // 008E  shl si,1
    0x8B, 0x74, 0x16,               // 0090  mov si,WORD PTR [si+0x16]
    0xD0, 0xC3,                     // 0093  rol bl,1
    0xD0, 0xC3,                     // 0095  rol bl,1
    0xD0, 0xC3,                     // 0097  rol bl,1
    0x83, 0xE3, 0x07,               // 0099  and bx,0x7
    0xD1, 0xE3,                     // 009C  shl bx,1
    0xFF, 0xA7, 0xFC, 0x00,         // 009E  jmp WORD PTR [bx+0xfc]
    // to AX
    0x89, 0xF0,                     // 00A2  mov ax,si
    0xEB, 0x19,                     // 00A4  jmp 0xbf
    // to BX (its saved copy)
    0x89, 0x76, 0xFA,               // 00A6  mov WORD PTR [bp-0x6],si
    0xEB, 0x14,                     // 00A9  jmp 0xbf
    // to CX
    0x89, 0xF1,                     // 00AB  mov cx,si
    0xEB, 0x10,                     // 00AD  jmp 0xbf
    // to DX
    0x89, 0xF2,                     // 00AF  mov dx,si
    0xEB, 0x0C,                     // 00B1  jmp 0xbf
    // to SI (its saved copy)
    0x89, 0x76, 0xFC,               // 00B3  mov WORD PTR [bp-0x4],si
    0xEB, 0x07,                     // 00B6  jmp 0xbf
    // to DI
    0x89, 0xF7,                     // 00B8  mov di,si
    0xEB, 0x03,                     // 00BA  jmp 0xbf
    // to BP (its saved copy)
    0x89, 0x76, 0x00,               // 00BC  mov WORD PTR [bp+0x0],si
    // done
    0x5B,                           // 00BF  pop bx
    0x5E,                           // 00C0  pop si
    0x1F,                           // 00C1  pop ds
    0x5D,                           // 00C2  pop bp
    0xCF,                           // 00C3  iret
    // segment push: move the return frame one word down, then c
    0x83, 0xEC, 0x02,               // 00C4  sub sp,0x2
    0x55,                           // 00C7  push bp
    0x89, 0xE5,                     // 00C8  mov bp,sp
    0x50,                           // 00CA  push ax
    0x1E,                           // 00CB  push ds
    0x56,                           // 00CC  push si
    0x8B, 0x46, 0x04,               // 00CD  mov ax,WORD PTR [bp+0x4]
    0x89, 0x46, 0x02,               // 00D0  mov WORD PTR [bp+0x2],ax
    0x8B, 0x46, 0x06,               // 00D3  mov ax,WORD PTR [bp+0x6]
    0x89, 0x46, 0x04,               // 00D6  mov WORD PTR [bp+0x4],ax
    0x8B, 0x46, 0x08,               // 00D9  mov ax,WORD PTR [bp+0x8]
    0x89, 0x46, 0x06,               // 00DC  mov WORD PTR [bp+0x6],ax
    0xC5, 0x76, 0x02,               // 00DF  lds si,DWORD PTR [bp+0x2]
    0x8A, 0x04,                     // 00E2  mov al,BYTE PTR [si]
    0xFF, 0x46, 0x02,               // 00E4  inc WORD PTR [bp+0x2]
    0x0E,                           // 00E7  push cs
    0x1F,                           // 00E8  pop ds
    0xB4, 0x00,                     // 00E9  mov ah,0x0
    0x24, 0x1F,                     // 00EB  and al,0x1f
    0xD1, 0xE0,                     // 00ED  shl ax,1
    0x89, 0xC6,                     // 00EF  mov si,ax
    0x8B, 0x44, 0x16,               // 00F1  mov ax,WORD PTR [si+0x16]
    0x89, 0x46, 0x08,               // 00F4  mov WORD PTR [bp+0x8],ax
    0x5E,                           // 00F7  pop si
    0x1F,                           // 00F8  pop ds
    0x58,                           // 00F9  pop ax
    0x5D,                           // 00FA  pop bp
    0xCF,                           // 00FB  iret
    // destinations: where the segment-load service puts the value, by bits 5-7
    0xA2, 0x00,                     // 00FC  00A2 AX
    0xA6, 0x00,                     // 00FE  00A6 BX
    0xAB, 0x00,                     // 0100  00AB CX
    0xAF, 0x00,                     // 0102  00AF DX
    0xB3, 0x00,                     // 0104  00B3 SI
    0xB8, 0x00,                     // 0106  00B8 DI
    0xBC, 0x00,                     // 0108  00BC BP
    0xBF, 0x00,                     // 010A  00BF memory operand: left out
    // old_load (0x10C), old_push (0x110): the vectors replaced; code_byte (0x114)
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
// clang-format on

}  // namespace interpreter
