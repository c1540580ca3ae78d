#include "registries/ui/UAIDF.h"

#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"
#include "registries/ui/UfrmInutilizacaoNFe.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QList<TColunaCatalogo> UAIDF_Colunas()
{
    return {{QStringLiteral("idAidf"), QStringLiteral("ID")},
            {QStringLiteral("especie"), QStringLiteral("Espécie")},
            {QStringLiteral("serie"), QStringLiteral("Série")},
            {QStringLiteral("aidf"), QStringLiteral("AIDF")},
            {QStringLiteral("ultimoNumero"), QStringLiteral("Último Nº")}};
}

TDataSet *UAIDF_Query()
{
    return DM1 ? DM1->zqAIDFs : nullptr;
}

bool UAIDF_Editando(const TDataSet *q)
{
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

} // namespace

QStringList EspeciesAIDF()
{
    return {QStringLiteral("CF"),   QStringLiteral("NF1"),  QStringLiteral("NFE"), QStringLiteral("NFCE"),
            QStringLiteral("NFVC"), QStringLiteral("CFE"), QStringLiteral("MDFE")};
}

bool AidfDigitado(const QString &especie)
{
    return especie == QLatin1String("NFVC") || especie == QLatin1String("NF1");
}

// --- List --------------------------------------------------------------------------------------

TlstAIDF::TlstAIDF()
    : TlstCatalogo(QStringLiteral("Lista de AIDFs"), UAIDF_Query(), QStringLiteral("aidfs"), QStringLiteral("idAidf"),
                   UAIDF_Colunas())
{
    Ficha = TFormClass::Of<TfchAIDF>();
    BtnInutilizar = new QPushButton(QStringLiteral("Inutilizar Sequência"), lcBotoes);
    BtnInutilizar->setObjectName(QStringLiteral("BtnInutilizar"));
    BtnInutilizar->setFixedHeight(29);
    if (auto *barra = qobject_cast<QHBoxLayout *>(lcBotoes->layout())) {
        barra->insertWidget(1, BtnInutilizar);
    }
    connect(BtnInutilizar, &QPushButton::clicked, this, &TlstAIDF::BtnInutilizarClick);
}

void TlstAIDF::BtnInutilizarClick()
{
    Guard("BtnInutilizarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!PodeAgir(BtnInutilizar) || !q || !q->Active() || q->IsEmpty()) {
            return;
        }
        const QString especie = q->FieldByName(QStringLiteral("especie"))->AsString();
        if (especie != QLatin1String("NFE") && especie != QLatin1String("NFCE")) {
            return;
        }
        TfrmInutilizacaoNFe dialogo(q, this);
        if (ExecutarInutilizacao) {
            ExecutarInutilizacao(dialogo);
        } else {
            dialogo.exec();
        }
    });
}

// --- Record ------------------------------------------------------------------------------------

TfchAIDF::TfchAIDF() : TfchCatalogo(QStringLiteral("AIDF"), UAIDF_Query(), QStringLiteral("idAidf"))
{
    TDataSet *q = ZQMestre();
    cbEspecie = new QComboBox(Campos);
    cbEspecie->setObjectName(QStringLiteral("cbEspecie"));
    cbEspecie->addItems(EspeciesAIDF());
    cbEspecie->setCurrentIndex(-1);
    AddCampo(QStringLiteral("Espécie"), cbEspecie);
    AddDBEdit(QStringLiteral("edtSerie"), QStringLiteral("Série"), QStringLiteral("serie"));
    edtAidf = AddDBEdit(QStringLiteral("edtAidf"), QStringLiteral("AIDF"), QStringLiteral("aidf"), 2);
    AddDBEdit(QStringLiteral("edtNumInicial"), QStringLiteral("Número Inicial"), QStringLiteral("numInicial"));
    AddDBEdit(QStringLiteral("edtNumFinal"), QStringLiteral("Número Final"), QStringLiteral("numFinal"));

    auto *validade = new QWidget(Campos);
    auto *h = new QHBoxLayout(validade);
    h->setContentsMargins(0, 0, 0, 0);
    auto *dtInicio = new TDBDateEditEx(validade);
    dtInicio->setObjectName(QStringLiteral("dtInicio"));
    dtInicio->SetField(DataSetFieldBinding(q, QStringLiteral("dtInicio")));
    auto *dtFim = new TDBDateEditEx(validade);
    dtFim->setObjectName(QStringLiteral("dtFim"));
    dtFim->SetField(DataSetFieldBinding(q, QStringLiteral("dtFim")));
    h->addWidget(dtInicio);
    h->addWidget(new QLabel(QStringLiteral(" a "), validade));
    h->addWidget(dtFim);
    AddCampo(QStringLiteral("Validade de:"), validade, 2);
    AddDBEdit(QStringLiteral("edtUltimoNumero"), QStringLiteral("Último Nùmero"), QStringLiteral("ultimoNumero"));

    // The edit shows the field's own read-only state whenever the field changes: the kind's
    // rule is applied again after it.
    if (TField *aidf = q ? q->FindField(QStringLiteral("aidf")) : nullptr) {
        aidf->OnChanged(this, [this] { AplicarLeituraAidf(); });
    }
    connect(cbEspecie, &QComboBox::currentIndexChanged, this,
            Protegido(this, "cbEspecieChange", [this] { RegraEspecie(); }));
}

void TfchAIDF::FormShow()
{
    TfchCatalogo::FormShow();
    const QSignalBlocker quieto(cbEspecie);
    cbEspecie->setCurrentIndex(EspeciesAIDF().indexOf(Valor(QStringLiteral("especie"))));
    RegraEspecie();
}

void TfchAIDF::RegraEspecie()
{
    const QString especie = cbEspecie->currentIndex() < 0 ? QString() : cbEspecie->currentText();
    TDataSet *q = ZQMestre();
    if (!AidfDigitado(especie) && !especie.isEmpty() && UAIDF_Editando(q)) {
        q->FieldByName(QStringLiteral("aidf"))->SetValue(especie);
    }
    AplicarLeituraAidf();
}

void TfchAIDF::AplicarLeituraAidf()
{
    const QString especie = cbEspecie->currentIndex() < 0 ? QString() : cbEspecie->currentText();
    const bool leitura = !AidfDigitado(especie) || !UAIDF_Editando(ZQMestre());
    if (edtAidf->isReadOnly() != leitura) {
        edtAidf->SetReadOnlyEx(leitura);
    }
}

bool TfchAIDF::Validar()
{
    if (cbEspecie->currentIndex() < 0) {
        return Recusar(QStringLiteral("Selecione a Espécie do AIDF."), cbEspecie);
    }
    TDataSet *q = ZQMestre();
    const QString especie = cbEspecie->currentText();
    q->FieldByName(QStringLiteral("especie"))->SetValue(especie);
    if (!AidfDigitado(especie)) {
        q->FieldByName(QStringLiteral("aidf"))->SetValue(especie);
    }
    if (Valor(QStringLiteral("ultimoNumero")).isEmpty()) {
        q->FieldByName(QStringLiteral("ultimoNumero"))->SetValue(0);
    }
    // The insert writes every column: a new series starts with the table's range.
    Padrao(QStringLiteral("numInicial"), 1);
    Padrao(QStringLiteral("numFinal"), 99999999);
    return true;
}
