// The supervisor's consent for guarded actions: asks for a password and tells whether the action
// is released, by the shop-wide password (a release token that can be single-use) or by the
// personal password of an operator whose sector entry carries the matching release right.
#pragma once

#include "core/uReturnCustom.h"

#include <QString>

class TConexao;

class TSenha
{
public:
    explicit TSenha(TConexao &Conetor);
    TSenha(const TSenha &) = delete;
    TSenha &operator=(const TSenha &) = delete;

    QString Titulo; // caption of the password box
    QString Texto;  // prompt text of the password box

    // Value true = released. With MudarSenha, a shop-wide password that released the action
    // is replaced at once by a new random four-digit one.
    TReturnBoolean ParaDesconto(bool MudarSenha);
    TReturnBoolean ParaCliente(bool MudarSenha);

    // True when a shop-wide password was set and has been replaced by a new one; raises
    // Exception on a database or scrambling failure.
    bool ResetarSenhaDesconto();
    bool ResetarSenhaCliente();

    // Four random decimal digits from the system's secure source.
    static QString NovaSenhaAleatoria();

private:
    enum TLiberacao { lbDesconto, lbCliente };
    TReturnBoolean validar(TLiberacao tipo, bool mudarSenha);
    bool resetar(TLiberacao tipo);
    bool senhaDeOperador(TLiberacao tipo, const QString &digitada);

    TConexao &fConetor;
};
