#include "sales/ui/UrptComprovanteEntrega.h"

TrptComprovanteEntrega::TrptComprovanteEntrega(QWidget *parent, TConexao *conexao) : TrptVenda(parent, conexao)
{
    setObjectName(QStringLiteral("rptComprovanteEntrega"));
    setWindowTitle(QStringLiteral("Comprovante de Entrega"));
    TipoRelatorio = trComprovanteEntrega;
}
