#include "registries/ui/UMaquinetaPOS.h"

#include "core/ui/DBEditEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/UFieldBinding.h"
#include "database/UDM1.h"

namespace {

QList<TColunaCatalogo> UMaquinetaPOS_Colunas()
{
    return {{QStringLiteral("idMaquinetaPOS"), QStringLiteral("ID")},
            {QStringLiteral("descricao"), QStringLiteral("Descrição")},
            {QStringLiteral("adquirente"), QStringLiteral("Adquirente")},
            {QStringLiteral("serial"), QStringLiteral("Serial")},
            {QStringLiteral("codigoEstabelecimento"), QStringLiteral("Cód. Estabelecimento")},
            {QStringLiteral("ChaveRequisicao"), QStringLiteral("Chave Requisição")}};
}

// The fields in the order they are checked, with their controls and messages.
struct UMaquinetaPOS_Campo
{
    const char *campo;
    const char *controle;
    const char *mensagem;
};
const UMaquinetaPOS_Campo UMaquinetaPOS_Campos[] = {
    {"descricao", "edtDescricao", "Informe a Descrição."},
    {"adquirente", "edtAdquirente", "Informe a Adquirente."},
    {"serial", "edtSerial", "Informe o Serial."},
    {"codigoEstabelecimento", "edtCodigoEstabelecimento", "Informe o Cód. Estabelecimento."},
    {"ChaveRequisicao", "edtChaveRequisicao", "Informe a Chave Requisição."},
};

TDataSet *UMaquinetaPOS_Query()
{
    return DM1 ? DM1->zqMaquinetaPOS : nullptr;
}

} // namespace

TlstMaquinetaPOS::TlstMaquinetaPOS()
    : TlstCatalogo(QStringLiteral("Lista de Maquinetas"), UMaquinetaPOS_Query(), QStringLiteral("maquineta_pos"),
                   QStringLiteral("idMaquinetaPOS"), UMaquinetaPOS_Colunas())
{
    Ficha = TFormClass::Of<TfchMaquinetaPOS>();
}

TfchMaquinetaPOS::TfchMaquinetaPOS()
    : TfchCatalogo(QStringLiteral("Ficha de Maquineta"), UMaquinetaPOS_Query(), QStringLiteral("idMaquinetaPOS"))
{
    const QList<TColunaCatalogo> colunas = UMaquinetaPOS_Colunas();
    RotularCampos(ZQMestre(), colunas);
    for (const UMaquinetaPOS_Campo &c : UMaquinetaPOS_Campos) {
        const QString campo = QString::fromLatin1(c.campo);
        QString titulo;
        for (const TColunaCatalogo &col : colunas) {
            if (col.campo == campo) {
                titulo = col.titulo;
            }
        }
        AddDBEdit(QString::fromLatin1(c.controle), titulo, campo, 2);
    }
    // The insert writes every column: a new terminal starts as the table's default, manual.
    Padrao(QStringLiteral("tpMaquineta"), 0);
    auto *tipo = new TDBRadioGroupEx(Campos);
    tipo->setObjectName(QStringLiteral("rgTipo"));
    tipo->AddItem(QStringLiteral("Manual"), 0);
    tipo->AddItem(QStringLiteral("Integrado"), 1);
    tipo->SetField(DataSetFieldBinding(ZQMestre(), QStringLiteral("tpMaquineta")));
    AddCampo(QStringLiteral("Tipo"), tipo, 2);
}

bool TfchMaquinetaPOS::Validar()
{
    for (const UMaquinetaPOS_Campo &c : UMaquinetaPOS_Campos) {
        if (Valor(QString::fromLatin1(c.campo)).isEmpty()) {
            return Recusar(QString::fromUtf8(c.mensagem), findChild<QWidget *>(QString::fromLatin1(c.controle)));
        }
    }
    return true;
}
