#include "accountingexport/URegNOP.h"

void TNOP::Gerar()
{
    Executar(QStringLiteral("NOP"), [this]() {
        const QString sql = QStringLiteral("SELECT\n  idNatOp,\n  descricao\nFROM nat_op\nORDER BY idNatOp");
        for (const UBaseFortes::TLinhaFortes &l : UBaseFortes::ConsultarFortes(m_conexao, sql)) {
            QString s = QStringLiteral("NOP");
            s += GetStrFortes(l.Texto(QStringLiteral("idNatOp")));
            s += GetStrFortes(l.Texto(QStringLiteral("descricao")));
            s += GetStrFortes("N");
            append(s);
        }
    });
}
