#include "fiscal/ui/UfchPercuso.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QSqlQuery>

TfchPercuso::TfchPercuso()
{
    setWindowTitle(QStringLiteral("Ficha do percuso"));
    SetZQMestre(DM1 ? DM1->zqPercuso : nullptr, QStringLiteral("idItem"));
    cbEstado = new QComboBox(Campos);
    cbEstado->setObjectName(QStringLiteral("cbEstado"));
    AddCampo(QStringLiteral("Estado de Passagem"), cbEstado, 2);
}

void TfchPercuso::FormCreate()
{
    TfchFilhoManifesto::FormCreate();
    cbEstado->addItems(FichasManifesto::Estados());
    FichasManifesto::SelecionarCodigo(cbEstado, FichasManifesto::Texto(ZQMestre(), "UFPer"));
}

bool TfchPercuso::Validar()
{
    TDataSet *q = ZQMestre();
    const QString estado = FichasManifesto::CodigoEscolhido(cbEstado);
    if (estado.isEmpty()) {
        Aviso(QStringLiteral("Selecione o Estado de Percuso."));
        return false;
    }
    if (estado == UFIni.trimmed() || estado == UFFim.trimmed()) {
        Aviso(QStringLiteral("O Percuso não pode ser o Estado de Carregamento ou Descarregamento."));
        return false;
    }
    const QVariant manifesto = DM1->zqManifesto->FieldByName(QStringLiteral("idManifesto"))->Value();
    if (estado != FichasManifesto::Texto(q, "UFPer")) {
        QSqlQuery c(Conexao().Db());
        c.prepare(QStringLiteral("SELECT COUNT(*) AS qtde FROM percuso WHERE idManifesto = :m AND UFPer = :uf"));
        c.bindValue(QStringLiteral(":m"), manifesto);
        c.bindValue(QStringLiteral(":uf"), estado);
        if (c.exec() && c.next() && c.value(0).toInt() > 0) {
            Aviso(QString::fromUtf8("Estado de Percuso já adicionado."));
            return false;
        }
    }
    q->FieldByName(QStringLiteral("idManifesto"))->SetValue(manifesto);
    q->FieldByName(QStringLiteral("UFPer"))->SetValue(estado);
    if (q->State() == TDataSetState::dsInsert) {
        q->FieldByName(QStringLiteral("idItem"))->SetValue(ProximoItem);
    }
    return true;
}

void TfchPercuso::Outro()
{
    ++ProximoItem;
    cbEstado->setCurrentIndex(-1);
}
